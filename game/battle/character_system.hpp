// Turns a figure's contact report into an attack between the two entities.
#pragma once

#include "game/frame/game_system.hpp"

namespace engine {
struct Collision;
}
namespace Mallow {
class Entity;
}

class CharacterSystem : public Mallow::AGameSystem {
 public:
  void SetupEvents() override;
  void OnCollisionEntity(Mallow::Entity* entity, const engine::Collision& collision);
};
