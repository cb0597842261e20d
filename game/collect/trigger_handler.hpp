// Forwards the trigger contacts of its scene object's colliders to whoever wired it, naming the
// entity it speaks for and the other collider.
#pragma once

#include "engine/core/multicast.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace Mallow {
class Entity;
}

class TriggerHandler : public engine::Behaviour<TriggerHandler> {
 public:
  Mallow::Entity* entity = nullptr;  // set by whoever wires the handler
  engine::Multicast<Mallow::Entity*, engine::Collider*> onTriggerEntityEnter;
  engine::Multicast<Mallow::Entity*, engine::Collider*> onTriggerEntityExit;

  TriggerHandler() = default;
  // A copy is unwired: its entity and listeners are set for it when its own entity is wired.
  TriggerHandler(const TriggerHandler& other) : engine::Behaviour<TriggerHandler>(other) {}

  void OnTriggerEnter(engine::Collider& other) override { onTriggerEntityEnter(entity, &other); }
  void OnTriggerExit(engine::Collider& other) override { onTriggerEntityExit(entity, &other); }
};
