// The sound an entity plays when it is announced.
#pragma once

#include <memory>

#include "game/ecs/component.hpp"

namespace engine {
class AudioClip;
}  // namespace engine

namespace Mallow {

class SpawnSoundComponent final : public Component<SpawnSoundComponent> {
 public:
  // The clip played when the entity is announced as spawned (authored); an asset, shared by
  // copies of the template.
  std::shared_ptr<const engine::AudioClip> spawnSound;
};

}  // namespace Mallow
