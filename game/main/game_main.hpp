// The scene behaviour that runs a stage in the game scene ("GameScene").
//
//   scene start   adds a disabled GameMainUpdater, shows the fade overlay opaque
//   boot          preload (first start only), the fifteen systems and their scheduler, the
//                 receiver and the hole announced, the level's copy with its figures made a
//                 batch per frame and then announced, onGameStarted, fade in, updates on
//   transfer      on onTransferPhase: fade out (the field's figures hidden meanwhile, a batch
//                 per frame, the last before the load), updates off, the two collect systems out of the
//                 schedule, the attack scene loaded on top, onStartEnding, fade in (the pool
//                 makes the army's reserve meanwhile, spread over its frames), updates on
//                 with the phase Attack
//   stage end     on onGameCleared / onGameOvered: coins, the save record, the end panel
//   reload        on the panel's button: fade out, then the game scene again (a new stage)
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/scene/routine.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "game/frame/game_stat.hpp"

class FallItemSystem;
class FallItemMovementSystem;

namespace Mallow {

class FadeLayer;
class FrameCostObserver;
class MasterSystem;

// Drives the scheduler once per frame with the engine's frame time while it is enabled.
class GameMainUpdater : public engine::Behaviour<GameMainUpdater> {
 public:
  MasterSystem* masterSystem = nullptr;  // set by GameMain just before it is first enabled

  void OnEnable() override;  // finds the run's FrameCostObserver, if any
  void Update() override;

 private:
  FrameCostObserver* costs_ = nullptr;
};

class GameMain : public engine::Behaviour<GameMain> {
 public:
  static constexpr const char* kGameSceneName = "GameScene";
  static constexpr const char* kAttackSceneName = "Attack";

  std::unique_ptr<MasterSystem> masterSystem;  // this stage's scheduler
  GameMainUpdater* updater = nullptr;          // added at scene start
  FadeLayer* fadeLayer = nullptr;              // authored: the full-screen overlay
  float fadePeriod = 0.3f;                     // authored: seconds of every fade
  int reservePerFrame = 48;                    // authored: least pooled entities made per frame ahead of use
  std::string sceneName = kGameSceneName;      // authored: what a reload loads
  std::string attackSceneName = kAttackSceneName;  // authored: loaded on top for the attack
  GameStat gameStat;                           // authored references, filled further at run time
  // Figures of the stage's level made per frame of the boot (levels up to this size take one).
  std::size_t figuresPerBootFrame = 100;
  // Figures left on the field at the collect end hidden per frame of the fade-out, at least
  // (levels up to this size are cleared in one frame).
  std::size_t figuresHiddenPerFrame = 100;
  FallItemSystem* fallItemSystem = nullptr;
  FallItemMovementSystem* fallItemMovementSystem = nullptr;

  GameMain();
  // A copy takes the authored values; the scheduler and the updater are made by each copy.
  GameMain(const GameMain& other);
  ~GameMain() override;

  void Awake() override;  // the scene-start step
  void Start() override;  // begins the boot routine in the scene's first frame
  void OnCloned(const engine::CloneMap& map) override;

  // The routines, public so that tests and tools can follow them.
  engine::Routine Boot();
  engine::Routine LoadPhase(std::string phaseSceneName);
  engine::Routine ReloadCoroutine();
  // Makes the pool's reserve over the fade-in's frames (at least `reservePerFrame` a frame).
  engine::Routine MakeReserve();
  // Hides the figures the collect end removed over the fade-out's frames (at least
  // `figuresHiddenPerFrame` a frame).
  engine::Routine HideRemoved();
  // Places what the rules still have to place after the phase change (a crowded level's
  // enemies), a batch a frame behind the fade-in.
  engine::Routine PlaceWaiting();

 protected:
  // A click on an end panel's button: starts another reload routine every time.
  void Reload();

 private:
  void SetupMasterSystem();
  engine::Routine SetupCollectPhase();
  void SetupEvents();
  void StartGame();
  void FinishedLoading();
  void OnTransferPhase();
  void RemoveSystem();
  void AddSystem();
  void StartedLoading();
  void SetupAttackPhase();
  void StartEnding();
  void FinishedPhaseLoading();
  void OnGameCleared();
  void OnGameOvered();
  void SaveRecord();
  // The index of this stage's level among `levels` for the save record's stage level.
  int ChooseLevel() const;
  engine::Routine FadeOut();
  engine::Routine FadeIn();
};

}  // namespace Mallow
