// The attack-phase half of the rules: place the enemies, count the army per kind, release it
// through the held attack button, land the flights, and decide the stage exactly once.
#include "game/battle/game_rule_system.hpp"

#include "engine/core/random.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_function.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/level.hpp"

engine::Vec3 GameRuleSystem::HolePosition() const {
  return gameStat->holeComponent->owner->transform->position();
}

void GameRuleSystem::OnStartEnding() {
  const int armySize = static_cast<int>(gameStat->getCharacterTypes.size());
  if (armySize > 0) spawnEffectInterval = spawnEffectPeriod / static_cast<float>(armySize);
  SetupEnemyCharacter();
  SetupCharacterDictionary();
  ReserveArmy();
  SetupAttackUI();
  // No army: the stage is lost at once, during the phase load.
  if (armySize <= 0) gameEvent->onGameOvered();
}

void GameRuleSystem::SetupEnemyCharacter() {
  if (!gameStat->currentLevel) return;
  const engine::Vec3 h = HolePosition();
  // Every place is drawn now, in the level's order; the enemies are placed a batch a frame.
  waitingEnemies_.clear();
  placedEnemies_ = 0;
  for (Mallow::CharacterType type : gameStat->currentLevel->enemyTypes) {
    const float r1 = engine::random::Range(-spawnXPosRadius, spawnXPosRadius);
    const float r2 = engine::random::Range(-spawnYPosRadius, spawnYPosRadius);
    waitingEnemies_.push_back({type, engine::Vec3(h.x + r1, 0.0f, h.z + 50.0f + r2)});
  }
  PlaceEnemies();
}

std::size_t GameRuleSystem::PlaceEnemies() {
  for (std::size_t n = 0; n < enemiesPerFrame && placedEnemies_ < waitingEnemies_.size(); ++n) {
    const WaitingEnemy& e = waitingEnemies_[placedEnemies_++];
    gameEvent->onSpawnCharacter(e.type, e.position, false);
  }
  return waitingEnemies_.size() - placedEnemies_;
}

void GameRuleSystem::SetupCharacterDictionary() {
  for (Mallow::CharacterType type : gameStat->getCharacterTypes) getCharaDic[type] += 1;
}

namespace {

const Mallow::EntityComponent* PrefabOf(const std::vector<Mallow::PrefabPerCharacterType>& list, Mallow::CharacterType type) {
  for (const Mallow::PrefabPerCharacterType& entry : list)
    if (entry.characterType == type) return entry.prefab;
  return nullptr;
}

}  // namespace

void GameRuleSystem::ReserveArmy() {
  // Every collected figure of a kind may be in flight or on the field at once: one flight and
  // one fighter each, made behind the phase change's fade rather than in the fight's frames.
  std::size_t army = 0;
  for (const auto& [type, count] : getCharaDic) {
    const auto n = static_cast<std::size_t>(count);
    gameFunction->Reserve(PrefabOf(gameStat->spawnEffectPrefabs, type), n);
    gameFunction->Reserve(PrefabOf(gameStat->playerCharacterPrefabs, type), n);
    army += n;
  }
  // Every fighter that lands brings a body into the physics world, and so does every enemy
  // still waiting to be placed: were the enemies to take the army's bodies, the fighters would
  // make theirs in the fight's frames.
  const std::size_t waiting = waitingEnemies_.size() - placedEnemies_;
  if (auto* physics = runtime ? runtime->GetService<engine::PhysicsWorld>() : nullptr)
    physics->ReserveBodies(army + waiting);
}

void GameRuleSystem::SetupAttackUI() {
  AttackUI* ui = gameStat->attackUI;
  if (!ui) return;
  for (AttackButton* button : ui->attackButtons) {
    const auto it = getCharaDic.find(button->characterType);
    button->SetCountText(it != getCharaDic.end() ? it->second : 0);
    Subscribe(button->onButtonDown, [this](AttackButton* b) { OnButtonDown(b); });
    Subscribe(button->onButtonUp, [this](AttackButton* b) { OnButtonUp(b); });
  }
  ui->sceneObject()->SetActive(true);
}

void GameRuleSystem::OnButtonDown(AttackButton* button) {
  if (isPushingAttackButton) return;  // one button at a time
  pushingAttackButton = button;
  isPushingAttackButton = true;
}

void GameRuleSystem::OnButtonUp(AttackButton* button) {
  if (button != pushingAttackButton) return;
  spawnEffectTimeCount = 0.0f;
  isPushingAttackButton = false;
}

void GameRuleSystem::UpdateRelease(float deltaTime) {
  // Once the stage is decided nothing more leaves the hole: the end panel hides the attack
  // panel, whose held button never reports the let-go.
  if (gameStat->isFinished) return;
  if (!isPushingAttackButton || !pushingAttackButton) return;
  const Mallow::CharacterType type = pushingAttackButton->characterType;
  const auto it = getCharaDic.find(type);
  if (it == getCharaDic.end()) return;
  if (it->second <= 0) {  // another button of this kind emptied the reserve: let this one go too
    pushingAttackButton->SetCountText(0);
    return;
  }
  spawnEffectTimeCount += deltaTime;
  if (spawnEffectTimeCount < spawnEffectInterval) return;
  SetupSpawnEffect(type);
  it->second -= 1;
  // At zero this lets the button go (OnButtonUp) and disables it. Every button of the kind
  // shows the same reserve, so a second one empties with it.
  pushingAttackButton->SetCountText(it->second);
  if (gameStat->attackUI)
    for (AttackButton* other : gameStat->attackUI->attackButtons)
      if (other != pushingAttackButton && other->characterType == type) other->SetCountText(it->second);
  spawnEffectTimeCount = 0.0f;
}

void GameRuleSystem::SetupSpawnEffect(Mallow::CharacterType type) {
  const Mallow::EntityComponent* prefab = PrefabOf(gameStat->spawnEffectPrefabs, type);
  if (!prefab) return;
  Mallow::Entity* entity = gameFunction->onSpawnEntityFromPool(prefab);
  auto* effect = entity ? entity->GetComponent<SpawnEffectComponent>() : nullptr;
  if (!effect) return;
  const engine::Vec3 h = HolePosition();
  entity->transform->SetPosition(h);
  effect->movementTimeCount = 0.0f;
  effect->startPos = entity->transform->position();
  const float r1 = engine::random::Range(-spawnXPosRadius, spawnXPosRadius);
  const float r2 = engine::random::Range(-spawnYPosRadius, spawnYPosRadius);
  effect->endPos = engine::Vec3(h.x + r1, 0.0f, h.z + distance + r2);
  effect->middlePos = (effect->startPos + effect->endPos) * 0.5f + effectOffset;
  gameEvent->onSpawnedEntity(entity);
  gameEvent->onVribrate(Mallow::HapticsType::Tiny);
}

void GameRuleSystem::OnRemovedSpawnCharacterEffect(SpawnEffectComponent* effect) {
  if (gameStat->isFinished) return;  // the stage is decided: the flight lands empty
  gameEvent->onSpawnCharacter(effect->characterType, effect->endPos, true);
  gameEvent->onLostPoint(effect->point);
}

void GameRuleSystem::CheckCharacterNumbers(CharacterComponentGroup& group) {
  if (!group.data1) return;
  if (group.data1->isPlayer) ++playerNumbers;
  else ++enemyNumbers;
}

void GameRuleSystem::OnCharacterIsDeath() {
  if (gameStat->isFinished) return;
  int reserve = 0;  // figures not yet released; those in flight count nowhere
  for (const auto& [type, count] : getCharaDic) reserve += count;
  playerNumbers = 0;
  enemyNumbers = 0;
  entityManager->Foreach<CharacterComponentGroup>(
      [this](CharacterComponentGroup& group) { CheckCharacterNumbers(group); });
  // The clear test comes first: the last enemy's death clears even an exhausted army.
  if (enemyNumbers <= 0) FinishStage(true);
  else if (reserve <= 0 && playerNumbers <= 0) FinishStage(false);
}

void GameRuleSystem::OnCharacterReachedHole(CharacterComponent* character) {
  if (character->isPlayer || gameStat->isFinished) return;
  FinishStage(false);
}

void GameRuleSystem::FinishStage(bool cleared) {
  gameStat->isFinished = true;
  isPushingAttackButton = false;  // the panel goes: nothing is held any more
  spawnEffectTimeCount = 0.0f;
  if (cleared) gameEvent->onGameCleared();
  else gameEvent->onGameOvered();
  if (gameStat->attackUI) gameStat->attackUI->sceneObject()->SetActive(false);
}
