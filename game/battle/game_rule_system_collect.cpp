// The collect-phase half of the rules: record each received figure, show its points and the
// hole's size-ups at the hole's screen point, and end the phase on time or when no figure is left.
#include "game/battle/game_rule_system.hpp"

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/battle/effect_components.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_function.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/panels.hpp"

// Turns battle and collect events into handler calls and runs the collect phase from two sides:
// received figures are recorded, scored and labelled as they arrive, while OnUpdate advances the
// clock. Either side can end the phase, and both do so only by raising onTransferPhase. The two
// effect spawners follow one path: check the template, take an entity from the pool, place it
// under the play UI at the hole's projected point, then announce it.
void GameRuleSystem::SetupEvents() {
  Subscribe(gameEvent->onFallItemReceived, [this](FallItemComponent* item) { OnFallItemReceived(item); });
  Subscribe(gameEvent->onCharacterIsDeath, [this] { OnCharacterIsDeath(); });
  Subscribe(gameEvent->onStartEnding, [this] { OnStartEnding(); });
  gameEvent->onRemovedSpawnCharacterEffect +=
      [this](SpawnEffectComponent* effect) { OnRemovedSpawnCharacterEffect(effect); };
  Subscribe(gameEvent->onSpawnLevelUpEffect, [this](UpgradeType type) { OnSpawnLevelUpEffect(type); });
  gameEvent->onCharacterReachedHole +=
      [this](CharacterComponent* character) { OnCharacterReachedHole(character); };
  gameFunction->onPlaceWaiting = [this] { return PlaceEnemies(); };
}

void GameRuleSystem::OnUpdate(float deltaTime) {
  // The phase is read once per frame, so a change made inside CheckCollectFinish reaches
  // UpdateRelease on the next frame at the earliest. Other phases do nothing here.
  if (gameStat->currentPhase == Mallow::GamePhase::Collect) CheckCollectFinish(deltaTime);
  else if (gameStat->currentPhase == Mallow::GamePhase::Attack) UpdateRelease(deltaTime);
}

void GameRuleSystem::OnFallItemReceived(FallItemComponent* item) {
  // Recorded before anything else, because the emptiness check below can end the phase within this
  // same call and the last figure's kind must already be in the list.
  gameStat->getCharacterTypes.push_back(item->characterType);
  // The hole adds the points now; a size step shows its effect before this figure's label.
  gameEvent->onGetPoint(item->point);
  SpawnGetPointEffect(static_cast<float>(item->point));
  CheckFallItemIsEmpty();
}

engine::Vec3 GameRuleSystem::HoleScreenPoint() const {
  // The result still carries the projection's z; both callers use only x and y.
  return gameStat->mainCamera->WorldToScreenPoint(gameStat->holeTransform->position());
}

bool GameRuleSystem::HasEffectTemplate(const Mallow::EntityComponent* prefab, const char* field) {
  if (prefab) return true;
  // Said once per stage; the rules go on without the effect.
  if (missingTemplates_.insert(field).second)
    engine::log::Error(std::string("GameRuleSystem: the scene has no effect template GameStat.") + field +
                       "; the effect is not shown");
  return false;
}

void GameRuleSystem::SpawnGetPointEffect(float point) {
  if (!HasEffectTemplate(gameStat->getPointEffectPrefab, "getPointEffectPrefab")) return;
  Mallow::Entity* entity = gameFunction->onSpawnEntityFromPool(gameStat->getPointEffectPrefab);
  auto* effect = entity ? entity->GetComponent<GetPointEffectComponent>() : nullptr;
  if (!effect) return;
  // The magnification is a bonus on top of the plain points: 10 points at 0.5 give (0.5 + 1) * 10
  // = 15, and at 0 they stay 10.
  effect->OnSetText((gameStat->holeComponent->pointMagnification + 1.0f) * point);
  engine::Transform& root = *effect->rootTransform;
  // Parent first, then position and scale, so that the values written last are the ones that hold
  // under the UI.
  root.SetParent(&gameStat->gamePlayUI->transform(), true);
  const engine::Vec3 screen = HoleScreenPoint();
  root.SetPosition(engine::Vec3(screen.x, screen.y, 0.0f));
  root.SetLocalScale(effect->initScale);
  // Announced last, when text, place and size are already set.
  gameEvent->onSpawnedEntity(entity);
}

void GameRuleSystem::OnSpawnLevelUpEffect(UpgradeType type) {
  // Other upgrade kinds raise the same event but show nothing here.
  if (type != UpgradeType::Scale) return;
  if (!HasEffectTemplate(gameStat->sizeUpEffectPrefab, "sizeUpEffectPrefab")) return;
  Mallow::Entity* entity = gameFunction->onSpawnEntityFromPool(gameStat->sizeUpEffectPrefab);
  auto* effect = entity ? entity->GetComponent<SizeUpEffectComponent>() : nullptr;
  if (!effect) return;
  engine::Transform& root = *effect->rootTransform;
  root.SetParent(&gameStat->gamePlayUI->transform(), true);
  const engine::Vec3 screen = HoleScreenPoint();
  // The offset is added after projection, so it is in screen units and does not vary with camera
  // distance: a hole at (400, 300) with offset (0, 50) gives (400, 350).
  root.SetPosition(engine::Vec3(screen.x + scaleEffectOffset.x, screen.y + scaleEffectOffset.y, 0.0f));
  root.SetLocalScale(effect->initScale);
  gameEvent->onSpawnedEntity(entity);
}

int GameRuleSystem::CountFallItemNumbers(FallItemComponentGroup& group) {
  // A group lacking its item or its entity counts as zero, so it cannot hold the phase open.
  return group.data1 && group.entity ? 1 : 0;
}

void GameRuleSystem::CheckFallItemIsEmpty() {
  const int left = entityManager->Check<FallItemComponentGroup>(
      [](FallItemComponentGroup& group) { return CountFallItemNumbers(group); });
  if (left <= 0) gameEvent->onTransferPhase();
}

void GameRuleSystem::CheckCollectFinish(float deltaTime) {
  // The clock stands still until the game has started and stops once it is finished.
  if (gameStat->currentPhase != Mallow::GamePhase::Collect || gameStat->isFinished || !gameStat->isStarted)
    return;
  collectTimeCount += deltaTime;
  // The count is not reset here, so the event is raised again next frame unless its handlers leave
  // the collect phase or set isFinished.
  if (collectTimeCount >= gameStat->holeComponent->collectPeriod) gameEvent->onTransferPhase();
}
