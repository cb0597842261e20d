// GameMain: the stage's boot, the transfer to the attack phase, the stage end and the reload.
#include "game/main/game_main.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/clone_map.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/collect/fall_item_movement_system.hpp"
#include "game/collect/fall_item_system.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/fade/fade_layer.hpp"
#include "game/frame/frame_cost_observer.hpp"
#include "game/main/game_systems.hpp"
#include "game/frame/level.hpp"
#include "game/frame/master_system.hpp"
#include "game/frame/panels.hpp"
#include "game/frame/singleton.hpp"

namespace Mallow {

void GameMainUpdater::OnEnable() {
  engine::Runtime* run = runtime();
  costs_ = run ? run->GetService<FrameCostObserver>() : nullptr;
}

void GameMainUpdater::Update() {
  if (!masterSystem) return;
  const float deltaTime = time().deltaTime;
  if (!costs_) {
    masterSystem->OnUpdate(deltaTime);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  masterSystem->OnUpdate(deltaTime);
  costs_->OnSystemsUpdated(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

GameMain::GameMain() = default;

GameMain::GameMain(const GameMain& other)
    : engine::Behaviour<GameMain>(other),
      fadeLayer(other.fadeLayer),
      fadePeriod(other.fadePeriod),
      reservePerFrame(other.reservePerFrame),
      sceneName(other.sceneName),
      attackSceneName(other.attackSceneName),
      gameStat(other.gameStat),
      figuresPerBootFrame(other.figuresPerBootFrame),
      figuresHiddenPerFrame(other.figuresHiddenPerFrame) {}

GameMain::~GameMain() = default;

void GameMain::OnCloned(const engine::CloneMap& map) {
  map.Remap(fadeLayer);
  // The scene references of the shared state; the run-time fields are not set on a template.
  GameStat& s = gameStat;
  map.Remap(s.mainCamera);
  map.Remap(s.attackPhaseCameraTransform);
  for (Level*& level : s.levels) map.Remap(level);
  map.Remap(s.holePrefab);
  map.Remap(s.receiveItemPrehab);
  for (auto* list : {&s.playerCharacterPrefabs, &s.enemyCharacterPrefabs, &s.spawnEffectPrefabs})
    for (PrefabPerCharacterType& p : *list) p.prefab = map.Map(p.prefab);
  map.Remap(s.groundMeshCollider);
  map.Remap(s.hole2DCollider);
  map.Remap(s.ground2DCollider);
  map.Remap(s.gameClearUI);
  map.Remap(s.gameOverUI);
  map.Remap(s.gamePlayUI);
  map.Remap(s.upgradeUI);
  map.Remap(s.attackUI);
  map.Remap(s.getPointEffectPrefab);
  map.Remap(s.sizeUpEffectPrefab);
}

// Scene start: before any routine or update of the scene.
void GameMain::Awake() {
  updater = sceneObject()->AddBehaviour<GameMainUpdater>();
  updater->SetEnabled(false);
  if (fadeLayer) fadeLayer->ForceOverlay();
  else engine::log::Error("GameMain: no fade layer; the stage boots uncovered");
}

void GameMain::Start() { StartRoutine(Boot()); }

engine::Routine GameMain::Boot() {
  co_await Singleton::Init();
  SetupMasterSystem();
  co_await SetupCollectPhase();
  SetupEvents();
  StartGame();
  co_await FadeIn();
  FinishedLoading();
}

void GameMain::SetupMasterSystem() {
  GameSystems systems = CreateGameSystems();
  fallItemSystem = systems.fallItemSystem;
  fallItemMovementSystem = systems.fallItemMovementSystem;
  masterSystem = std::make_unique<MasterSystem>(&gameStat, std::move(systems.list), runtime());
}

int GameMain::ChooseLevel() const {
  const int count = static_cast<int>(gameStat.levels.size());
  const int index = Singleton::instance->saveData.stageLevel;
  // Past the authored levels every stage draws one at random. A negative stage level (an
  // edited or damaged save) is drawn the same way rather than read out of range.
  if (index >= count || index < 0) return engine::random::Range(0, count);
  return index;
}

engine::Routine GameMain::SetupCollectPhase() {
  GameEvent& events = *masterSystem->gameEvent();
  Entity* hole = gameStat.holePrefab->ToEntity();
  gameStat.holeComponent = hole->GetComponent<HoleComponent>();
  Entity* receiver = gameStat.receiveItemPrehab->ToEntity();
  events.onSpawnedEntity(receiver);
  gameStat.holeTransform = hole->transform;
  events.onSpawnedEntity(hole);

  if (gameStat.levels.empty()) {
    engine::log::Error("GameMain: the game scene has no level; the stage has no figures");
    co_return;
  }
  Level* chosen = gameStat.levels[static_cast<std::size_t>(ChooseLevel())];
  engine::SceneObject* copy = engine::Instantiate(*chosen->sceneObject());
  Level* level = copy ? copy->GetBehaviour<Level>() : nullptr;
  if (!level) co_return;
  // A level whose figures are made in play gets them a batch a frame, behind the opaque
  // overlay, each batch announced as it is made: a crowd of thousands is not made, filed and
  // added to physics in one frame. The level is the stage's current one once it is whole.
  for (std::size_t announced = 0;;) {
    const bool whole = level->BuildFigures(figuresPerBootFrame);
    if (whole) gameStat.currentLevel = level;
    for (; announced < level->levelEntities.size(); ++announced)
      events.onSpawnedEntity(level->levelEntities[announced]->ToEntity());
    if (whole) break;
    co_await engine::NextFrame{};
  }
}

void GameMain::SetupEvents() {
  GameEvent& events = *masterSystem->gameEvent();
  events.onTransferPhase += [this] { OnTransferPhase(); };
  events.onGameCleared += [this] { OnGameCleared(); };
  events.onGameOvered += [this] { OnGameOvered(); };
  if (gameStat.gameClearUI && gameStat.gameClearUI->nextButton)
    gameStat.gameClearUI->nextButton->onClick += [this] { Reload(); };
  if (gameStat.gameOverUI && gameStat.gameOverUI->continueButton)
    gameStat.gameOverUI->continueButton->onClick += [this] { Reload(); };
}

void GameMain::StartGame() { masterSystem->gameEvent()->onGameStarted(); }

void GameMain::FinishedLoading() {
  updater->masterSystem = masterSystem.get();
  updater->SetEnabled(true);
}

void GameMain::OnTransferPhase() {
  // Drops every handler of the event, FallItemSystem's too: the transfer happens once.
  masterSystem->gameEvent()->onTransferPhase.Clear();
  StartRoutine(LoadPhase(attackSceneName));
}

engine::Routine GameMain::LoadPhase(std::string phaseSceneName) {
  StartRoutine(HideRemoved());
  co_await FadeOut();
  // What the fade's frames left (a frame slower than planned) is hidden now: nothing of the
  // field is left when the attack scene comes.
  masterSystem->gameFunction()->HideRemovedEntities(std::numeric_limits<std::size_t>::max());
  StartedLoading();
  RemoveSystem();
  const std::shared_ptr<engine::AsyncOperation> load =
      runtime()->scenes().LoadSceneAsync(phaseSceneName, engine::LoadSceneMode::Additive);
  // An unknown scene (logged by the scene manager) is not waited for: nothing of the program
  // lives in it, and waiting would leave the screen covered for good.
  while (load && !load->isDone) co_await engine::NextFrame{};
  SetupAttackPhase();
  StartEnding();
  StartRoutine(MakeReserve());
  StartRoutine(PlaceWaiting());
  co_await FadeIn();
  // The rules' figures still waiting (a fade-in shorter than planned) are placed before the
  // fight begins.
  while (masterSystem->gameFunction()->PlaceWaitingEntities() > 0) {
  }
  FinishedPhaseLoading();
}

void GameMain::StartedLoading() { updater->SetEnabled(false); }

void GameMain::RemoveSystem() {
  masterSystem->RemoveSystem(fallItemSystem);
  masterSystem->RemoveSystem(fallItemMovementSystem);
}

void GameMain::AddSystem() {}

void GameMain::SetupAttackPhase() {
  if (gameStat.groundMeshCollider) gameStat.groundMeshCollider->sceneObject()->SetActive(false);
}

void GameMain::StartEnding() { masterSystem->gameEvent()->onStartEnding(); }

void GameMain::FinishedPhaseLoading() {
  gameStat.isFinished = false;
  gameStat.currentPhase = GamePhase::Attack;
  updater->SetEnabled(true);
}

void GameMain::OnGameCleared() {
  masterSystem->gameEvent()->onVribrate(HapticsType::Success);
  SaveData& save = Singleton::instance->saveData;
  save.AddCoins(100);
  save.AdvanceStage();
  SaveRecord();
  if (gameStat.gameClearUI) gameStat.gameClearUI->sceneObject()->SetActive(true);
}

void GameMain::OnGameOvered() {
  masterSystem->gameEvent()->onVribrate(HapticsType::Medium);
  Singleton::instance->saveData.AddCoins(50);
  SaveRecord();
  if (gameStat.gameOverUI) gameStat.gameOverUI->sceneObject()->SetActive(true);
}

void GameMain::SaveRecord() {
  // A store that refuses the write logs why, now or on a later frame; the record in memory goes
  // on and the next stage end writes it again. The outcome may come as late as the store's
  // closing, after this object is gone: the callback holds nothing of it.
  const auto told = [](bool written) {
    if (!written) engine::log::Warning("GameMain: the save record was not stored");
  };
  if (!Singleton::instance->Save(told)) told(false);
}

void GameMain::Reload() { StartRoutine(ReloadCoroutine()); }

engine::Routine GameMain::ReloadCoroutine() {
  co_await FadeOut();
  runtime()->scenes().LoadScene(sceneName);
}

engine::Routine GameMain::MakeReserve() {
  const GameFunction& spawn = *masterSystem->gameFunction();
  const auto least = static_cast<std::size_t>(std::max(reservePerFrame, 1));
  float fadeLeft = fadePeriod;  // of the fade-in this runs behind
  for (std::size_t left = spawn.MakeReservedEntities(0); left > 0; left = spawn.MakeReservedEntities(0)) {
    // Spread over the fade-in's frames that are left, so that the fight finds it made; at least
    // `reservePerFrame` a frame, and past the fade (a frame slower than planned) as many.
    const float dt = std::max(time().deltaTime, 1e-3f);
    const auto frames = static_cast<std::size_t>(std::max(1.0f, std::floor(fadeLeft / dt)));
    if (spawn.MakeReservedEntities(std::max(least, (left + frames - 1) / frames)) == 0) break;
    fadeLeft -= dt;
    co_await engine::NextFrame{};
  }
}

engine::Routine GameMain::HideRemoved() {
  const GameFunction& pool = *masterSystem->gameFunction();
  const std::size_t least = std::max<std::size_t>(figuresHiddenPerFrame, 1);
  float fadeLeft = fadePeriod;  // of the fade-out this runs behind
  for (std::size_t left = pool.HideRemovedEntities(0); left > 0;) {
    // Spread over the fade-out's frames that are left, the last batch a frame before its end.
    const float dt = std::max(time().deltaTime, 1e-3f);
    const auto frames = static_cast<std::size_t>(std::max(1.0f, std::floor(fadeLeft / dt) - 1.0f));
    left = pool.HideRemovedEntities(std::max(least, (left + frames - 1) / frames));
    fadeLeft -= dt;
    if (left > 0) co_await engine::NextFrame{};
  }
}

engine::Routine GameMain::PlaceWaiting() {
  // The phase change placed the first batch; the rest follow a batch a frame.
  do {
    co_await engine::NextFrame{};
  } while (masterSystem->gameFunction()->PlaceWaitingEntities() > 0);
}

engine::Routine GameMain::FadeOut() {
  if (fadeLayer) co_await fadeLayer->FadeOut(fadePeriod);
}

engine::Routine GameMain::FadeIn() {
  if (fadeLayer) co_await fadeLayer->FadeIn(fadePeriod);
}

}  // namespace Mallow
