// A release effect's flight data, and the group of every live flight.
#pragma once

#include "engine/core/math.hpp"
#include "game/ecs/behaviour_ref.hpp"
#include "game/ecs/component.hpp"
#include "game/ecs/component_group.hpp"
#include "game/events/shared_types.hpp"

namespace engine {
class TrailRenderer;
}  // namespace engine

class SpawnEffectComponent final : public Mallow::Component<SpawnEffectComponent> {
 public:
  int point = 0;  // points given up when the flight lands (authored)
  Mallow::CharacterType characterType = Mallow::CharacterType::Mini;  // the figure that lands (authored)
  Mallow::BehaviourRef<engine::TrailRenderer> trail;  // the visual trail (authored; not driven)
  engine::Vec3 startSize{0.0f};  // local scale at the start of the flight (authored)
  engine::Vec3 endSize{0.0f};    // local scale at the end (authored)
  float movementTimeCount = 0.0f;  // seconds flown
  engine::Vec3 startPos{0.0f};   // first control point (the hole)
  engine::Vec3 middlePos{0.0f};  // middle control point
  engine::Vec3 endPos{0.0f};     // landing point

  void RemapReferences(const engine::CloneMap& map) override { trail.Remap(map); }
};

class SpawnEffectComponentGroup final : public Mallow::ComponentGroup<SpawnEffectComponentGroup, SpawnEffectComponent> {};
