// A character walked from a movement input, seen from above: its data, and the group that
// builds the fan of obstacle segments when the character is filed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/transform.hpp"
#include "game/ecs/component.hpp"
#include "game/ecs/component_group.hpp"

namespace Mallow {

class TopDownCharacterMovementComponent final : public Component<TopDownCharacterMovementComponent> {
 public:
  engine::Transform* graphicRoot = nullptr;   // turned toward the movement
  float speed = 0.0f;                         // world units per second for an input of length 1
  float rotationSpeed = 6.28f;                // largest turn of graphicRoot, radians per second
  engine::Vec3 movementInput{0.0f};           // the wanted movement (not normalised)
  bool moveThroughWall = false;               // move without turning or obstacle tests
  float distanceFromAvoidanceLayer = 1.0f;    // kept with the component; not read by the movement
  std::uint32_t avoidLayerMask = 0;           // engine::LayerMask of the layers that block
  float castExtraRange = 1.0f;                // added to the step for the obstacle segments
  int castRayNumbers = 1;                     // segments in the fan
  float castAngle = 10.0f;                    // degrees between neighbouring segments
  std::vector<engine::Quat> castRotations;    // the fan, built when the entity is filed

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(graphicRoot); }
};

class TopDownCharacterGroup final : public ComponentGroup<> {
 public:
  TopDownCharacterMovementComponent* characterMovement = nullptr;
  engine::Transform* transform = nullptr;

  std::int64_t GetTargetBits() const override {
    return ECSDefinition::GetComponentBit<TopDownCharacterMovementComponent>();
  }
  // The fan is symmetric about the heading: entry i turns about y by
  // (n - 1) x -0.5 x castAngle + castAngle x i degrees (1 segment: 0; 3 at 10: -10, 0, +10).
  void Init(Entity& filed) override {
    characterMovement = filed.GetComponent<TopDownCharacterMovementComponent>();
    if (characterMovement) {
      TopDownCharacterMovementComponent& c = *characterMovement;
      const int n = c.castRayNumbers > 0 ? c.castRayNumbers : 0;
      c.castRotations.assign(static_cast<std::size_t>(n), engine::QuatIdentity());
      for (int i = 0; i < n; ++i) {
        const float degrees = static_cast<float>(n - 1) * -0.5f * c.castAngle + c.castAngle * static_cast<float>(i);
        c.castRotations[static_cast<std::size_t>(i)] = engine::QuatFromEuler(engine::Vec3(0.0f, degrees, 0.0f));
      }
    }
    transform = filed.transform;
  }
  std::unique_ptr<ComponentGroup<>> CreateInstance(Entity& /*entity*/) const override {
    return std::make_unique<TopDownCharacterGroup>();
  }
};

}  // namespace Mallow
