// The collect phase's figures and receiver: the fall item's data, its movement data, the
// receiver marker, and the two groups the fall-item systems walk.
#pragma once

#include "engine/scene/transform.hpp"
#include "game/ecs/behaviour_ref.hpp"
#include "game/ecs/component.hpp"
#include "game/ecs/component_group.hpp"
#include "game/events/shared_types.hpp"

namespace engine {
class Rigidbody;
class AnimationController;
}  // namespace engine

class TriggerHandler;

class FallItemComponent final : public Mallow::Component<FallItemComponent> {
 public:
  int point = 0;                                            // points when received (authored)
  Mallow::CharacterType characterType = Mallow::CharacterType::Mini;  // the figure's kind (authored)
  Mallow::BehaviourRef<engine::Rigidbody> rb;               // falls under gravity (authored)
  Mallow::BehaviourRef<TriggerHandler> triggerHandler;      // reports trigger contacts (authored)
  bool isFalling = false;  // entered the hole's trigger and has not moved away since

  void RemapReferences(const engine::CloneMap& map) override {
    rb.Remap(map);
    triggerHandler.Remap(map);
  }
};

class FallItemMovementComponent final : public Mallow::Component<FallItemMovementComponent> {
 public:
  Mallow::BehaviourRef<engine::AnimationController> animator;  // named states (authored)
  engine::Transform* rootTransform = nullptr;                 // the figure's root (authored)

  void RemapReferences(const engine::CloneMap& map) override {
    animator.Remap(map);
    map.Remap(rootTransform);
  }
};

// Marks the receiver under the ground.
class ReceiveItemComponent final : public Mallow::Component<ReceiveItemComponent> {
 public:
  Mallow::BehaviourRef<TriggerHandler> triggerHandler;  // authored; no system wires it

  void RemapReferences(const engine::CloneMap& map) override { triggerHandler.Remap(map); }
};

class FallItemComponentGroup final : public Mallow::ComponentGroup<FallItemComponentGroup, FallItemComponent> {};

class FallItemMovementComponentGroup final
    : public Mallow::ComponentGroup<FallItemMovementComponentGroup, FallItemComponent, FallItemMovementComponent> {};
