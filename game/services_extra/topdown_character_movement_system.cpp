// TopdownCharacterMovementSystem: turn, fan test and move of each top-down character.
#include "game/services_extra/topdown_character_movement_system.hpp"

#include "engine/physics/physics_world.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/transform.hpp"
#include "game/ecs/definition.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/services_extra/rotate_towards.hpp"
#include "game/services_extra/top_down_character_movement_component.hpp"

namespace Mallow {

// Each update visits the filed characters and hands each one to Iterate, which reads the input,
// speed and fan from the component and writes the result to the transforms. The runtime's physics
// world decides whether the step is taken, and the latest obstacle met is kept in hit_.
void TopdownCharacterMovementSystem::OnUpdate(float deltaTime) {
  entityManager->Foreach<TopDownCharacterGroup>(
      [this](TopDownCharacterGroup& group, float dt) { Iterate(group, dt); }, deltaTime);
}

void TopdownCharacterMovementSystem::Iterate(TopDownCharacterGroup& group, float deltaTime) {
  TopDownCharacterMovementComponent& c = *group.characterMovement;
  engine::Transform& transform = *group.transform;
  if (glm::length(c.movementInput) <= Definition::cutOffSpeed) return;
  const float step = c.speed * deltaTime;
  if (c.moveThroughWall) {
    // The input is not normalised: length 2 covers twice the distance.
    transform.SetPosition(transform.position() + c.movementInput * step);
    return;
  }
  if (c.graphicRoot) {
    c.graphicRoot->SetForward(
        RotateTowards(c.graphicRoot->forward(), c.movementInput, c.rotationSpeed * deltaTime, 0.0f));
  }
  const engine::Vec3 position = transform.position();
  if (engine::PhysicsWorld* physics = (runtime ? runtime->GetService<engine::PhysicsWorld>() : nullptr)) {
    // For an input of length 1, speed 5, a 0.02 s frame and extra range 1, each segment is 1.1
    // long.
    const engine::Vec3 reach = c.movementInput * (step + c.castExtraRange);
    for (const engine::Quat& rotation : c.castRotations) {
      if (auto hit = physics->Linecast(position, position + rotation * reach, c.avoidLayerMask)) {
        hit_ = *hit;
        // The first hit ends the frame, but the turn made above stays.
        return;
      }
    }
  }
  transform.SetPosition(position + c.movementInput * step);
}

}  // namespace Mallow
