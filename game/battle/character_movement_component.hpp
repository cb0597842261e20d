// A fighting figure's movement data, and its group (with the figure's combat record).
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/transform.hpp"
#include "game/battle/character_component.hpp"
#include "game/ecs/behaviour_ref.hpp"
#include "game/ecs/component.hpp"
#include "game/ecs/component_group.hpp"

namespace engine {
class AnimationController;
class Rigidbody;
}  // namespace engine

class CharacterMovementComponent final : public Mallow::Component<CharacterMovementComponent> {
 public:
  engine::Transform* rootTransform = nullptr;                  // visual root, faces the travel direction
  Mallow::BehaviourRef<engine::AnimationController> animator;  // named states
  Mallow::BehaviourRef<engine::Rigidbody> rb;
  float movementSpeed = 0.0f;                                  // world units per second (authored)
  engine::Vec3 direction{0.0f};                                // last travel direction (unit or zero)

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(rootTransform);
    animator.Remap(map);
    rb.Remap(map);
  }
};

class CharacterMovementComponentGroup final
    : public Mallow::ComponentGroup<CharacterMovementComponentGroup, CharacterMovementComponent, CharacterComponent> {};
