// The sound an entity plays when it is announced.
#pragma once

#include "game/ecs/component.hpp"

namespace engine {
class AudioClip;
}  // namespace engine

namespace Mallow {

class SpawnSoundComponent final : public Component<SpawnSoundComponent> {
 public:
  engine::AudioClip* spawnSound = nullptr;  // an asset, shared by copies (authored)
};

}  // namespace Mallow
