// The shared state of a stage: the authored references to templates, panels and colliders, and
// the few values that several systems read. GameMain holds it and hands it to the scheduler; a
// new load of the game scene makes a new one. References never own.
#pragma once

#include <vector>

#include "game/events/shared_types.hpp"

class Level;
struct HoleData;
class HoleComponent;
class GameClearUI;
class GameOverUI;
class GamePlayUI;
class UpgradeUI;
class AttackUI;

namespace engine {
class Camera;
class Transform;
class MeshCollider;
class PolygonCollider2D;
}  // namespace engine

namespace Mallow {

class EntityComponent;

struct GameStat {
  engine::Camera* mainCamera = nullptr;
  engine::Transform* attackPhaseCameraTransform = nullptr;
  std::vector<Level*> levels;                // level templates in play order
  const HoleData* holeData = nullptr;        // the hole's tuning data asset
  EntityComponent* holePrefab = nullptr;     // the hole in the game scene (not copied)
  EntityComponent* receiveItemPrehab = nullptr;  // the receiver under the ground (not copied)
  std::vector<PrefabPerCharacterType> playerCharacterPrefabs;
  std::vector<PrefabPerCharacterType> enemyCharacterPrefabs;
  int currentCoin = 0;                       // coins on offer in the upgrade panel
  Level* currentLevel = nullptr;             // this stage's copy of the chosen level
  GamePhase currentPhase = GamePhase::Collect;
  bool isFinished = false;                   // the attack phase is decided
  bool isStarted = false;                    // the player pressed start
  engine::Transform* holeTransform = nullptr;
  HoleComponent* holeComponent = nullptr;
  std::vector<CharacterType> getCharacterTypes;  // kinds received, in order of arrival
  engine::MeshCollider* groundMeshCollider = nullptr;
  engine::PolygonCollider2D* hole2DCollider = nullptr;
  engine::PolygonCollider2D* ground2DCollider = nullptr;
  GameClearUI* gameClearUI = nullptr;
  GameOverUI* gameOverUI = nullptr;
  GamePlayUI* gamePlayUI = nullptr;
  UpgradeUI* upgradeUI = nullptr;
  AttackUI* attackUI = nullptr;
  std::vector<PrefabPerCharacterType> spawnEffectPrefabs;  // release-effect templates by kind
  EntityComponent* getPointEffectPrefab = nullptr;
  EntityComponent* sizeUpEffectPrefab = nullptr;
};

}  // namespace Mallow
