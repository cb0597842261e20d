// Reports the beginning of a figure's physical contacts: calls its contact callbacks with the
// figure's entity and the engine's contact record.
#pragma once

#include "engine/core/multicast.hpp"
#include "engine/physics/collision.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace Mallow {
class Entity;
}

class CollisionHandler : public engine::Behaviour<CollisionHandler> {
 public:
  Mallow::Entity* entity = nullptr;  // the figure it speaks for, set when the figure is spawned
  engine::Multicast<Mallow::Entity*, const engine::Collision&> onCollisionEntity;

  CollisionHandler() = default;
  // A copy speaks for nobody yet and has no callbacks: the spawner sets both.
  CollisionHandler(const CollisionHandler& other) : Behaviour<CollisionHandler>(other) {}

  void OnCollisionEnter(const engine::Collision& collision) override {
    if (!onCollisionEntity.Empty()) onCollisionEntity(entity, collision);
  }
};
