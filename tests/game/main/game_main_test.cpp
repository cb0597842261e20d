// GameMain over the content's scenes and the real systems: the boot's frame accounting, the
// transfer to the attack phase, the stage end and the reload.
#include <algorithm>
#include <map>
#include <set>

#include "content/game/stage_build.hpp"
#include "content/game/stage_scenes.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"  // before button.hpp, whose OnCloned needs it
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/battle/character_component.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/fall_item_movement_system.hpp"
#include "game/collect/fall_item_system.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/fade/fade_layer.hpp"
#include "game/frame/level.hpp"
#include "game/frame/panels.hpp"
#include "game/save/save_data.hpp"
#include "game/frame/singleton.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/page_damage.hpp"
#include "tests/game/main/stage_run.hpp"

namespace {

using namespace sinkhole::test::main;

using Mallow::GameMain;
using Mallow::GamePhase;

class GameMainTest : public StageRun {
 protected:
  bool overlayActive(GameMain* m) const { return m->fadeLayer->sceneObject()->activeSelf(); }
  float overlayAlpha(GameMain* m) const { return m->fadeLayer->alpha(); }
  Mallow::SaveData& save() { return Mallow::Singleton::instance->saveData; }
};

TEST_F(GameMainTest, BootFrameAccounting) {
  GameMain* main = LoadGame();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(overlayActive(main)) << "opaque from the scene start on";
  EXPECT_EQ(overlayAlpha(main), 1.0f);
  ASSERT_NE(main->updater, nullptr);
  EXPECT_FALSE(main->updater->enabled());

  const std::int64_t firstFrame = loop.runtime().time().frameCount + 1;
  std::vector<std::int64_t> updates;
  // As soon as the scheduler exists, a probe joins its updates to see the first pass.
  recorder.onRaise = [&](const Raise& r) {
    if (r.name == "onGameStarted") main->masterSystem->AddSystem(std::make_unique<UpdateProbe>(&updates));
  };
  std::vector<float> alphas;  // after each frame
  std::int64_t hiddenAt = -1;
  for (int i = 0; i < 40; ++i) {
    Frame();
    alphas.push_back(overlayAlpha(main));
    if (hiddenAt < 0 && !overlayActive(main)) hiddenAt = loop.runtime().time().frameCount;
  }
  const std::int64_t started = recorder.FirstFrame("onGameStarted");
  ASSERT_GE(started, firstFrame);
  EXPECT_LE(started, firstFrame + 1) << "the preload waits at most one frame";
  for (std::int64_t f = firstFrame; f < started; ++f) EXPECT_EQ(alphas[f - firstFrame], 1.0f) << f;
  // The fade-in: its first step in the frame of onGameStarted, 18 steps in all at 1/60 s, the
  // end in the 19th frame.
  EXPECT_NEAR(alphas[started - firstFrame], 1.0f - 1.0f / 18.0f, 1e-5f);
  EXPECT_EQ(hiddenAt, started + 18);
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.front(), hiddenAt + 1) << "the first update follows the fade-in's end";
  // The boot's announcements and the start, in order.
  std::vector<std::string> boot;
  for (const Raise& r : recorder.raises)
    if (r.name == "onSpawnedEntity" || r.name == "onGameStarted") boot.push_back(r.name);
  ASSERT_GE(boot.size(), 4u);
  EXPECT_EQ(boot.back(), "onGameStarted");
  EXPECT_EQ(std::count(boot.begin(), boot.end(), "onSpawnedEntity"),
            2 + static_cast<long>(main->gameStat.currentLevel->levelEntities.size()));
}

// A figure of the test's own, filed after the level's have been cleared away, that tells
// whether FallItemMovementSystem still walks its group: a figure far from the hole that is
// marked falling has the mark cleared at the system's next update.
struct Witness {
  std::unique_ptr<engine::SceneObject> object;
  FallItemComponent* item = nullptr;
};
Witness MakeWitness(engine::Scene& scene) {
  Witness w;
  engine::SceneObject* o = scene.CreateObject("Witness");
  o->transform().SetPosition(engine::Vec3(40.0f, 0.0f, 40.0f));
  auto* entity = o->AddBehaviour<Mallow::EntityComponent>();
  w.item = entity->Add<FallItemComponent>();
  entity->Add<FallItemMovementComponent>()->rootTransform = &o->transform();
  entity->ToEntity();
  return w;
}

// The transfer to the attack phase, run once per test as the fixture's step: the rules' two
// reasons to end the collect phase fire in the same update, and the frames run until the phase
// has turned (or 120 frames). A witness figure, marked falling before every frame, tells in which
// frames the fall-item systems still walked their group.
class TransferTest : public GameMainTest {
 protected:
  // What the first onStartEnding handler could see.
  struct AtStartEnding {
    bool seen = false;
    GamePhase phase = GamePhase::Attack;
    bool groundActive = true;
    bool attackLoaded = false;
    std::int64_t frame = -1;
  };

  void SetUp() override {
    main = Boot();
    ASSERT_NE(main, nullptr);
    bus = main->masterSystem->gameEvent();
    engine::SceneObject* ground = main->gameStat.groundMeshCollider->sceneObject();

    auto probe = std::make_unique<UpdateProbe>(&probeFrames_);
    probe->onUpdate = [this] {
      if (raised) return;
      raised = true;
      bus->onTransferPhase();
      bus->onTransferPhase();
    };
    main->masterSystem->AddSystem(std::move(probe));
    recorder.onRaise = [this, ground](const Raise& r) {
      if (r.name != "onStartEnding" || atStart.seen) return;
      atStart = {true, main->gameStat.currentPhase, ground->activeSelf(),
                 loop.scenes().GetSceneByName(content::game::kAttackScene) != nullptr, r.frame};
    };
    Frame();
    ASSERT_TRUE(raised);
    transferFrame = loop.runtime().time().frameCount;
    updaterOnAfterTransfer = main->updater->enabled();

    Witness witness = MakeWitness(*loop.scenes().GetSceneByName(content::game::kGameScene));
    bus->onSpawnedEntity(witness.item->owner);
    for (int i = 0; i < 120 && main->gameStat.currentPhase == GamePhase::Collect; ++i) {
      bus->onFallItemEnteredHole(witness.item);  // still heard: the mark is set
      markedBeforeEveryFrame = markedBeforeEveryFrame && witness.item->isFalling;
      Frame();
      if (!witness.item->isFalling) clearedIn.push_back(loop.runtime().time().frameCount);
      if (fadeOutEnd < 0 && !main->updater->enabled()) fadeOutEnd = loop.runtime().time().frameCount;
      if (main->gameStat.currentPhase == GamePhase::Collect && atStart.seen && !overlayActive(main))
        overlayDroppedEarly = true;
    }
  }

  GameMain* main = nullptr;
  Mallow::GameEvent* bus = nullptr;
  bool raised = false;
  std::int64_t transferFrame = -1;
  bool updaterOnAfterTransfer = false;
  bool markedBeforeEveryFrame = true;
  std::int64_t fadeOutEnd = -1;
  std::vector<std::int64_t> clearedIn;  // frames whose update cleared the witness's mark
  bool overlayDroppedEarly = false;     // the overlay went while the phase was still Collect
  AtStartEnding atStart;

 private:
  std::vector<std::int64_t> probeFrames_;  // the probe's own record, not read
};

TEST_F(TransferTest, TheSecondReasonInTheSameUpdateReachesNoHandler) {
  EXPECT_EQ(recorder.Count("onStartEnding"), 1);
  EXPECT_TRUE(bus->onTransferPhase.Empty()) << "the transfer unsubscribes as it starts";
}

TEST_F(TransferTest, TheSystemsRunThroughTheFadeOutAndNotAfterIt) {
  EXPECT_TRUE(updaterOnAfterTransfer) << "the systems run on during the fade-out";
  EXPECT_TRUE(markedBeforeEveryFrame) << "the fall-item rules still hear the bus";
  ASSERT_GT(fadeOutEnd, transferFrame);
  EXPECT_EQ(fadeOutEnd, transferFrame + 18) << "the fade-out's 18 steps and its end";
  std::vector<std::int64_t> fadeFrames;
  for (std::int64_t f = transferFrame + 1; f <= fadeOutEnd; ++f) fadeFrames.push_back(f);
  EXPECT_EQ(clearedIn, fadeFrames) << "updated in every frame of the fade-out, never after";
}

TEST_F(TransferTest, TheAttackSceneIsAwaitedAndTheGroundHiddenBeforeThePhaseTurns) {
  ASSERT_TRUE(atStart.seen);
  EXPECT_TRUE(atStart.attackLoaded) << "the attack scene is awaited";
  EXPECT_GT(atStart.frame, fadeOutEnd);
  EXPECT_FALSE(atStart.groundActive);
  EXPECT_EQ(atStart.phase, GamePhase::Collect);
  EXPECT_FALSE(overlayDroppedEarly) << "the phase turns only once the fade-in has ended";
  EXPECT_EQ(main->gameStat.currentPhase, GamePhase::Attack);
  EXPECT_FALSE(overlayActive(main));
  EXPECT_TRUE(main->updater->enabled());
  EXPECT_FALSE(main->gameStat.isFinished);
  EXPECT_EQ(loop.scenes().sceneCount(), 2) << "loaded once";
}

// Nothing was collected: the stage was lost while the attack phase loaded, and the attack phase
// runs behind the game-over panel without the collect phase's fall-item systems.
TEST_F(TransferTest, AStageWithNothingCollectedIsLostBehindTheGameOverPanel) {
  EXPECT_EQ(recorder.Count("onGameOvered"), 1);
  EXPECT_LT(recorder.FirstFrame("onGameOvered"), fadeOutEnd + 30);
  EXPECT_TRUE(main->gameStat.gameOverUI->sceneObject()->activeSelf());
  const auto systems = main->masterSystem->systems();
  EXPECT_EQ(std::count(systems.begin(), systems.end(), static_cast<Mallow::AGameSystem*>(main->fallItemSystem)), 0);
  EXPECT_EQ(std::count(systems.begin(), systems.end(),
                       static_cast<Mallow::AGameSystem*>(main->fallItemMovementSystem)), 0);
}

// The figures still on the field leave play at the transfer, all of them in its frame, and are
// hidden a batch a frame behind the fade-out (at least figuresHiddenPerFrame a frame, here two
// of the six): none is left showing when the attack scene comes, and none comes back.
TEST_F(GameMainTest, TheFieldLeavesPlayAtTheTransferAndIsHiddenOverTheFadeOut) {
  for (const std::size_t perFrame : {std::size_t{100}, std::size_t{2}}) {
    SCOPED_TRACE(perFrame);
    GameMain* main = Boot();
    ASSERT_NE(main, nullptr);
    main->figuresHiddenPerFrame = perFrame;
    const std::vector<Mallow::EntityComponent*>& figures = main->gameStat.currentLevel->levelEntities;
    const auto shown = [&figures] {
      return std::count_if(figures.begin(), figures.end(), [](const Mallow::EntityComponent* e) {
        return e->sceneObject()->activeSelf();
      });
    };
    ASSERT_EQ(shown(), 6);
    const int removedBefore = recorder.Count("onRemovedEntity");
    main->masterSystem->gameEvent()->onTransferPhase();
    EXPECT_EQ(recorder.Count("onRemovedEntity") - removedBefore, 6) << "every figure leaves play at once";
    EXPECT_EQ(main->masterSystem->entityManager()->GetEntityNumbers<FallItemComponentGroup>(), 0);
    std::vector<long> shownAfter{shown()};  // after the transfer's own update, then after each frame
    while (main->updater->enabled()) {
      Frame();
      shownAfter.push_back(shown());
    }
    const std::vector<long> expected = perFrame == 2 ? std::vector<long>{4, 2, 0} : std::vector<long>{0};
    ASSERT_GE(shownAfter.size(), expected.size());
    EXPECT_EQ(std::vector<long>(shownAfter.begin(), shownAfter.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(std::count(shownAfter.begin(), shownAfter.end(), 0L), static_cast<long>(shownAfter.size() - expected.size() + 1))
        << "none shows again";
    ASSERT_TRUE(RunUntil([main] { return main->gameStat.currentPhase == GamePhase::Attack; }));
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(recorder.Count("onRemovedEntity") - removedBefore, 6) << "removed once each";
  }
}

// A level of more enemies than the rules place in one frame: the first batch is placed at the
// phase change and the rest a batch a frame behind the fade-in, in the level's order; every one
// stands on the field before the fight begins.
TEST_F(GameMainTest, ACrowdOfEnemiesIsPlacedABatchAFrameBehindTheFadeIn) {
  auto crowded = std::make_shared<content::game::GameData>(*ShortStageData());
  crowded->levels[0].enemyTypes.assign(60, Mallow::CharacterType::Mini);
  crowded->levels[0].enemyTypes.back() = Mallow::CharacterType::Big;
  content::game::SetGameData(loop.runtime(), crowded);
  GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  main->masterSystem->gameEvent()->onTransferPhase();
  ASSERT_TRUE(RunUntil([main] { return main->gameStat.currentPhase == GamePhase::Attack; }));
  std::map<std::int64_t, int> placedIn;  // frame: enemies placed
  Mallow::CharacterType last = Mallow::CharacterType::Mini;
  for (const Raise& r : recorder.raises)
    if (r.name == "onSpawnCharacter") {
      ++placedIn[r.frame];
      last = r.firstArg == "Big" ? Mallow::CharacterType::Big : Mallow::CharacterType::Mini;
    }
  EXPECT_EQ(last, Mallow::CharacterType::Big) << "in the level's order";
  const std::vector<std::pair<const std::int64_t, int>> batches(placedIn.begin(), placedIn.end());
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].first, recorder.FirstFrame("onStartEnding")) << "the first batch at the phase change";
  for (std::size_t i = 0; i < batches.size(); ++i) {
    EXPECT_EQ(batches[i].second, i < 2 ? 25 : 10);
    if (i > 0) {
      EXPECT_EQ(batches[i].first, batches[i - 1].first + 1);
    }
  }
  int standing = 0;
  main->masterSystem->entityManager()->Foreach<CharacterComponentGroup>([&](CharacterComponentGroup& g) {
    if (!g.data1->isPlayer) ++standing;
  });
  EXPECT_EQ(standing, 60) << "all on the field when the fight begins";
}

TEST_F(GameMainTest, StageEndPaysSavesAndShowsThePanel) {
  struct Case {
    bool cleared;
    int coins;
    int stageLevel;
    const char* record;
  };
  const Case cases[] = {
      {true, 130, 2, R"({"stageLevel":2,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":130})"},
      {false, 80, 1, R"({"stageLevel":1,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":80})"},
  };
  for (const Case& c : cases) {
    delete Mallow::Singleton::instance;
    Mallow::Singleton::instance = nullptr;
    StoreRecord(R"({"stageLevel":1,"coin":30})");
    GameMain* main = Boot();
    ASSERT_NE(main, nullptr);
    Mallow::GameEvent& bus = *main->masterSystem->gameEvent();
    const int vibrations = recorder.Count("onVribrate");
    if (c.cleared) bus.onGameCleared();
    else bus.onGameOvered();
    EXPECT_EQ(save().coin, c.coins);
    EXPECT_EQ(save().stageLevel, c.stageLevel);
    EXPECT_EQ(StoredRecord(), c.record);
    EXPECT_EQ(recorder.Count("onVribrate"), vibrations + 1);
    EXPECT_EQ(recorder.raises.back().firstArg, c.cleared ? "Success" : "Medium");
    EXPECT_EQ(main->gameStat.gameClearUI->sceneObject()->activeSelf(), c.cleared);
    EXPECT_EQ(main->gameStat.gameOverUI->sceneObject()->activeSelf(), !c.cleared);
    EXPECT_TRUE(main->updater->enabled()) << "the systems run on behind the panel";
  }
}

TEST_F(GameMainTest, AStoreThatCouldNotBeReadAtStartIsNeverSavedOver) {
  const std::string record = R"({"stageLevel":5,"scaleLevel":2,"timerLevel":1,"pointLevel":1,"coin":340})";
  StoreRecord(record);
  sinkhole::test::LogLines log;
  sinkhole::test::PageDamage damage(dir / "store.db", 3);  // the key index, while the game starts
  GameMain* main = Boot();
  ASSERT_NE(main, nullptr);
  damage.Restore();  // the fault passes: the store could take a write again
  EXPECT_EQ(save(), Mallow::SaveData{}) << "the run plays a fresh record";
  EXPECT_TRUE(Mallow::Singleton::instance->saveBlocked);

  main->masterSystem->gameEvent()->onGameCleared();
  EXPECT_EQ(save().coin, 100);
  EXPECT_EQ(StoredRecord(), record) << "the stage end did not write over the progress it never read";
  auto warned = [&](const std::string& part) {
    return std::count_if(log.lines.begin(), log.lines.end(), [&](const sinkhole::test::LogLines::Line& l) {
      return l.level == engine::log::Level::Warning && l.text.find(part) != std::string::npos;
    });
  };
  EXPECT_EQ(warned("could not be read from the store"), 1);
  EXPECT_EQ(warned("the save record is not stored"), 1);
}

TEST_F(GameMainTest, AReloadBuildsANewStageFromTheRecordInMemory) {
  GameMain* first = Boot();
  ASSERT_NE(first, nullptr);
  first->masterSystem->gameEvent()->onGameCleared();
  EXPECT_EQ(save().stageLevel, 1);
  // Another writer changes the stored record: the running game does not read it again.
  StoreRecord(R"({"stageLevel":7,"scaleLevel":0,"timerLevel":0,"pointLevel":0,"coin":999})");
  first->gameStat.gameClearUI->nextButton->onClick();
  first->gameStat.gameClearUI->nextButton->onClick();  // nothing disables the button
  int loads = 0;
  loop.scenes().onSceneLoaded = [&, previous = loop.scenes().onSceneLoaded](engine::Scene& s) {
    previous(s);
    ++loads;
  };
  // The new stage's boot: its own scheduler, its own announcements and start.
  ASSERT_TRUE(RunUntil([&] { return recorder.Count("onGameStarted") == 2; }, 60));
  // Both clicks' routines end in the same frame; the second load replaces the first at once.
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(loop.scenes().sceneCount(), 1);
  GameMain* second = gameMain();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(RunUntil([&] { return second->updater->enabled(); }, 60));
  EXPECT_EQ(save().stageLevel, 1);
  EXPECT_EQ(save().coin, 100);
  EXPECT_EQ(loop.scenes().GetSceneByName(content::game::kAttackScene), nullptr);
  EXPECT_EQ(recorder.Count("onSpawnedEntity"), 2 * (2 + static_cast<int>(second->gameStat.currentLevel->levelEntities.size())));
}

// The game scene with extra copies of its level template, named by their place, so that the
// choice shows.
void BuildSceneWithLevels(engine::Scene& scene, int levels) {
  content::game::BuildGameScene(scene);
  GameMain* main = scene.FindBehaviour<GameMain>(true);
  auto* assets = main->sceneObject()->GetBehaviour<content::game::StageAssets>();
  engine::SceneObject& original = *main->gameStat.levels.front()->sceneObject();
  original.SetName("Level0");
  while (static_cast<int>(main->gameStat.levels.size()) < levels) {
    engine::SceneObject* copy = assets->Keep(engine::SceneObject::Clone(original));
    copy->SetName("Level" + std::to_string(main->gameStat.levels.size()));
    main->gameStat.levels.push_back(copy->GetBehaviour<Level>());
  }
}

TEST_F(GameMainTest, LevelsInOrderThenDrawnAtRandom) {
  loop.scenes().Register(content::game::kGameScene, [](engine::Scene& s) { BuildSceneWithLevels(s, 3); });
  struct Case {
    int stageLevel;
    int expected;  // -1: any level, drawn
  };
  std::set<std::string> drawn;
  const Case cases[] = {{0, 0}, {2, 2}, {3, -1}, {4, -1}, {9, -1}, {-1, -1}, {3, -1}, {5, -1}, {6, -1}, {7, -1}};
  for (const Case& c : cases) {
    // The first stage reads the stored record; later ones (reloads) the record in memory.
    if (Mallow::Singleton::instance) save().stageLevel = c.stageLevel;
    else StoreRecord(R"({"stageLevel":)" + std::to_string(c.stageLevel) + "}");
    GameMain* main = Boot();
    ASSERT_NE(main, nullptr);
    const std::string chosen = main->gameStat.currentLevel->sceneObject()->name();
    if (c.expected >= 0) {
      EXPECT_EQ(chosen, "Level" + std::to_string(c.expected)) << c.stageLevel;
    } else {
      EXPECT_TRUE(chosen == "Level0" || chosen == "Level1" || chosen == "Level2") << chosen;
      drawn.insert(chosen);
    }
  }
  EXPECT_GE(drawn.size(), 2u) << "a uniform draw over eight stages";
  // A cleared stage past the levels still moves the stage level on.
  save().stageLevel = 9;
  gameMain()->masterSystem->gameEvent()->onGameCleared();
  EXPECT_EQ(save().stageLevel, 10);
}

}  // namespace
