// The figures' per-frame steering, the enemies' arrival at the hole and the victory animation.
#include "game/battle/character_movement_system.hpp"

#include "engine/animation/animation_controller.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/transform.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/character_movement_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_stat.hpp"

namespace {

// The unit vector from `from` to `to`, or zero when they (nearly) coincide.
engine::Vec3 DirectionTo(const engine::Vec3& from, const engine::Vec3& to) {
  const engine::Vec3 d = to - from;
  const float length = glm::length(d);
  return length > 1e-5f ? d / length : engine::Vec3(0.0f);
}

}  // namespace

void CharacterMovementSystem::SetupEvents() {
  Subscribe(gameEvent->onStartEnding, [this] { OnStartEnding(); });
  Subscribe(gameEvent->onGameCleared, [this] { OnGameCleared(); });
  Subscribe(gameEvent->onGameOvered, [this] { OnGameOvered(); });
}

void CharacterMovementSystem::OnStartEnding() {
  // Halfway from the parked hole to the far end of the field, until the first enemy is met.
  const engine::Vec3 h = gameStat->holeTransform->position();
  centorPos = (h + engine::Vec3(0.0f, 0.0f, 40.0f)) * 0.5f;
  hasTarget_ = true;
}

void CharacterMovementSystem::OnUpdate(float deltaTime) {
  if (isFinished) return;
  tmp = engine::Vec3(0.0f);
  enemyNumbers = 0;
  entityManager->Foreach<CharacterMovementComponentGroup>(
      [this](CharacterMovementComponentGroup& group, float dt) { UpdateMovement(group, dt); }, deltaTime);
  // The player's figures head for where the enemies stood in this pass; a pass without enemies
  // leaves them no target, so they stand until an enemy is met again.
  hasTarget_ = enemyNumbers > 0;
  if (hasTarget_) centorPos = tmp / static_cast<float>(enemyNumbers);
}

void CharacterMovementSystem::UpdateMovement(CharacterMovementComponentGroup& group, float /*deltaTime*/) {
  CharacterMovementComponent* movement = group.data1;
  CharacterComponent* character = group.data2;
  if (!movement || !character) return;
  const engine::Vec3 position = group.entity->transform->position();
  const engine::Vec3 hole = gameStat->holeTransform->position();
  engine::Vec3 direction;
  if (character->isPlayer) {
    direction = hasTarget_ ? DirectionTo(position, centorPos) : engine::Vec3(0.0f);
  } else {
    direction = DirectionTo(position, hole);
    tmp += position;
    ++enemyNumbers;
  }
  movement->direction = direction;
  // A figure with no direction keeps facing the way it faced.
  if (movement->rootTransform && direction != engine::Vec3(0.0f)) movement->rootTransform->SetForward(direction);
  if (movement->rb) movement->rb->SetVelocity(direction * movement->movementSpeed);
  if (position.z <= hole.z) gameEvent->onCharacterReachedHole(character);
}

void CharacterMovementSystem::OnGameCleared() { Finish(true); }
void CharacterMovementSystem::OnGameOvered() { Finish(false); }

void CharacterMovementSystem::Finish(bool isPlayerVictory) {
  isFinished = true;
  entityManager->Foreach<CharacterMovementComponentGroup>(
      [this](CharacterMovementComponentGroup& group, bool flag) { PlayVictoryAnimation(group, flag); },
      isPlayerVictory);
}

void CharacterMovementSystem::PlayVictoryAnimation(CharacterMovementComponentGroup& group, bool isPlayerVictory) {
  CharacterComponent* character = group.data2;
  if (!character || character->isPlayer != isPlayerVictory) return;
  group.entity->transform->SetForward(engine::Vec3(0.0f, 0.0f, -1.0f));
  if (CharacterMovementComponent* movement = group.data1; movement && movement->animator)
    movement->animator->CrossFade("Victory", 0.2f);
}
