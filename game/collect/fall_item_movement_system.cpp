// The falling flag of each figure, and "Idle" again for a figure that got away from the hole.
#include "game/collect/fall_item_movement_system.hpp"

#include <cmath>

#include "engine/animation/animation_controller.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_stat.hpp"

void FallItemMovementSystem::SetupEvents() {
  Subscribe(gameEvent->onFallItemEnteredHole, [this](FallItemComponent* item) { OnFallItemEnteredHole(item); });
}

void FallItemMovementSystem::OnFallItemEnteredHole(FallItemComponent* fallItemComponent) {
  if (fallItemComponent->owner->GetComponent<FallItemMovementComponent>())
    fallItemComponent->isFalling = true;
}

void FallItemMovementSystem::OnUpdate(float deltaTime) {
  entityManager->Foreach<FallItemMovementComponentGroup>(
      [this](FallItemMovementComponentGroup& g, float dt) { Iterate(g, dt); }, deltaTime);
}

void FallItemMovementSystem::Iterate(FallItemMovementComponentGroup& group, float /*deltaTime*/) {
  FallItemComponent* item = group.data1;
  FallItemMovementComponent* movement = group.data2;
  // Only a figure that entered the hole is watched for leaving it: the rest of the crowd costs
  // no look at its place.
  if (!item || !item->isFalling || !movement || !movement->rootTransform) return;
  const engine::Vec3 p = movement->rootTransform->position();
  const engine::Vec3 hole = gameStat->holeTransform->position();
  const float d = std::hypot(p.x - hole.x, p.z - hole.z);
  if (d > gameStat->holeComponent->radius + movement->rootTransform->localScale().x) {
    if (movement->animator) movement->animator->CrossFade("Idle", 0.05f);
    item->isFalling = false;
  }
}
