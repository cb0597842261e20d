// The rules of a stage. Collect phase: count every figure the hole delivers, show its points and
// the hole's size-ups, and end the phase on time or when no figure is left. Attack phase: place
// the enemies, release the collected army through the attack buttons, and decide the stage.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "game/frame/game_system.hpp"
#include "game/events/shared_types.hpp"

class AttackButton;
class CharacterComponent;
class CharacterComponentGroup;
class FallItemComponent;
class FallItemComponentGroup;
class SpawnEffectComponent;
namespace Mallow {
class EntityComponent;
}

class GameRuleSystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  static constexpr float spawnYPosRadius = 2.0f;    // half-depth (z) of the enemy and landing spread
  static constexpr float spawnXPosRadius = 4.0f;    // half-width (x) of that spread
  static constexpr float spawnEffectPeriod = 0.7f;  // the whole army leaves in this time at the fastest
  // Enemies placed per frame at the phase change: a level's first this many at once, any more a
  // batch a frame behind the fade-in (GameFunction::PlaceWaitingEntities), so that hundreds of
  // them, drawn into one small area, do not all enter the physics world in one step.
  static constexpr std::size_t enemiesPerFrame = 25;

  void SetupEvents() override;
  void OnUpdate(float deltaTime) override;

 private:
  // Collect phase (game_rule_system_collect.cpp).
  void OnFallItemReceived(FallItemComponent* item);
  void SpawnGetPointEffect(float point);
  // False, with an error line naming the GameStat `field` once, when `prefab` is missing.
  bool HasEffectTemplate(const Mallow::EntityComponent* prefab, const char* field);
  void OnSpawnLevelUpEffect(UpgradeType type);
  void CheckFallItemIsEmpty();
  static int CountFallItemNumbers(FallItemComponentGroup& group);
  void CheckCollectFinish(float deltaTime);
  // The hole's position projected to screen pixels through the main camera.
  engine::Vec3 HoleScreenPoint() const;

  // Attack phase (game_rule_system_attack.cpp).
  void OnStartEnding();
  void SetupEnemyCharacter();
  // Places up to enemiesPerFrame of the enemies drawn by SetupEnemyCharacter, in their order;
  // returns how many are still to place.
  std::size_t PlaceEnemies();
  void SetupCharacterDictionary();
  // Asks the pool for one flight and one fighter per figure of the army.
  void ReserveArmy();
  void SetupAttackUI();
  void OnButtonDown(AttackButton* button);
  void OnButtonUp(AttackButton* button);
  void UpdateRelease(float deltaTime);
  void SetupSpawnEffect(Mallow::CharacterType type);
  void OnRemovedSpawnCharacterEffect(SpawnEffectComponent* effect);
  void OnCharacterIsDeath();
  void CheckCharacterNumbers(CharacterComponentGroup& group);
  void OnCharacterReachedHole(CharacterComponent* character);
  // Marks the stage decided, announces it, then hides the attack panel.
  void FinishStage(bool cleared);
  engine::Vec3 HolePosition() const;

  float collectTimeCount = 0.0f;
  int playerNumbers = 0;
  int enemyNumbers = 0;
  float spawnEffectTimeCount = 0.0f;
  float distance = 5.0f;               // depth of the landing area's centre in front of the hole
  float spawnEffectInterval = 0.2f;    // seconds between releases; 0.7 / army size once it is known
  engine::Vec3 effectOffset{0.0f, 5.0f, 0.0f};   // lift of the flight's middle control point
  engine::Vec2 scaleEffectOffset{0.0f, 50.0f};   // size-up effect, in pixels from the hole's screen point
  std::map<Mallow::CharacterType, int> getCharaDic;  // figures of each kind not yet released
  bool isPushingAttackButton = false;
  AttackButton* pushingAttackButton = nullptr;
  std::set<std::string> missingTemplates_;  // effect templates already reported missing
  struct WaitingEnemy {
    Mallow::CharacterType type;
    engine::Vec3 position;
  };
  std::vector<WaitingEnemy> waitingEnemies_;  // drawn at the phase change; [placedEnemies_, end) not placed
  std::size_t placedEnemies_ = 0;
};
