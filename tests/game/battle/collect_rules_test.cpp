// The collect phase's rules: each received figure is recorded, scored and labelled at the hole;
// size-ups show 50 pixels above it; the phase ends by time or when the last figure is received.
#include <gtest/gtest.h>

#include "battle_stage.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/effect_components.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/panels.hpp"

namespace {

using namespace sinkhole::test::battle;

using Mallow::CharacterType;

// Adds the camera, the play panel and both effect templates before Start(), then files the fall
// items after it, because their events need the bus. Tests change the stat afterwards to set up
// their own case.
struct CollectStage : BattleStage {
  explicit CollectStage(int fallItems) {
    // Off the camera's axis, which runs through x = 0, so the hole's screen position cannot be
    // mistaken for the middle of the view.
    hole->transform().SetPosition({1.0f, 0.0f, 3.0f});
    stat.holeComponent->pointMagnification = 1.0f;
    engine::SceneObject* eye = scene->CreateObject("Camera");
    eye->transform().SetPosition({0.0f, 15.0f, -10.0f});
    eye->transform().LookAt({0.0f, 0.0f, 5.0f});
    camera = eye->AddBehaviour<engine::Camera>();
    stat.mainCamera = camera;
    playUI = canvas->sceneObject()->AddChild("GamePlay")->AddBehaviour<GamePlayUI>();
    stat.gamePlayUI = playUI;

    pointTemplate = std::make_unique<engine::SceneObject>("PointEffect");
    pointTemplate->AddBehaviour<engine::RectTransform>();
    auto* label = pointTemplate->AddBehaviour<engine::Text>();
    auto* pointEntity = pointTemplate->AddBehaviour<Mallow::EntityComponent>();
    auto* point = pointEntity->Add<GetPointEffectComponent>();
    point->pointText = label;
    point->rootTransform = &pointTemplate->transform();
    // 1.5 here and 2.0 for the size-up differ from each other and from a plain 1, so a check of
    // localScale shows that the template's own scale was applied.
    point->initScale = engine::Vec3(1.5f);
    stat.getPointEffectPrefab = pointEntity;

    sizeTemplate = std::make_unique<engine::SceneObject>("SizeUpEffect");
    sizeTemplate->AddBehaviour<engine::RectTransform>();
    auto* sizeEntity = sizeTemplate->AddBehaviour<Mallow::EntityComponent>();
    auto* size = sizeEntity->Add<SizeUpEffectComponent>();
    size->rootTransform = &sizeTemplate->transform();
    size->initScale = engine::Vec3(2.0f);
    stat.sizeUpEffectPrefab = sizeEntity;

    Start();
    // The collect time counts only while this is set, so it is on by default and the time test
    // switches it off for itself.
    stat.isStarted = true;
    for (int i = 0; i < fallItems; ++i) {
      auto* entity = scene->CreateObject("Figure")->AddBehaviour<Mallow::EntityComponent>();
      auto* item = entity->Add<FallItemComponent>();
      item->point = 3;
      // Types alternate from Mini, so items[0] is Mini and items[1] is Big, which lets a test tell
      // from the recorded type which one was received.
      item->characterType = i % 2 ? CharacterType::Big : CharacterType::Mini;
      // These figures are not spawned by the rules, so the event is raised by hand. It also takes
      // the first places in the trace: with two items they are Spawned(0) and Spawned(1), and the
      // first effect is Spawned(2).
      bus().onSpawnedEntity(entity->ToEntity());
      items.push_back(item);
    }
  }
  // What the fall items' system does when a figure reaches the receiver.
  void Receive(FallItemComponent* item) {
    // The removal comes first, so the figure being received no longer counts as lying on the
    // ground when the rules hear of it. Otherwise the last one would still seem to be left.
    bus().onRemovedEntity(item->owner);
    bus().onFallItemReceived(item);
  }
  engine::Vec3 HoleOnScreen() const { return camera->WorldToScreenPoint(hole->transform().position()); }
  // The entity of the n-th onSpawnedEntity raised.
  const Mallow::Entity* Spawned(int n) const {
    // `n` counts from zero. The && advances `seen` for matching names alone, and too few raises
    // give null.
    int seen = 0;
    for (const Trace::Raise& r : trace.raises)
      if (r.name == "onSpawnedEntity" && seen++ == n) return r.args.at(0).entity;
    return nullptr;
  }

  engine::Camera* camera = nullptr;
  GamePlayUI* playUI = nullptr;
  std::unique_ptr<engine::SceneObject> pointTemplate, sizeTemplate;
  std::vector<FallItemComponent*> items;
};

void ExpectAt(const engine::Vec3& actual, const engine::Vec3& expected) {
  // Compares by distance with a small tolerance, since both positions come out of floating-point
  // projection.
  EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-3f) << actual.x << ", " << actual.y << ", " << actual.z;
}

// The label shows point * (1 + magnification) with one decimal: 3 * 1 = 3.0, 3 * 2 = 6.0 and 2 *
// 2.5 = 5.0. The event carries the plain point, so the third case expects 2 in onGetPoint beside
// the label +5.0.
TEST(CollectRules, AReceivedFigureIsRecordedScoredAndLabelledAtTheHole) {
  struct Case { float magnification; int point; const char* label; };
  for (const Case c : {Case{0.0f, 3, "+3.0"}, Case{1.0f, 3, "+6.0"}, Case{1.5f, 2, "+5.0"}}) {
    SCOPED_TRACE(c.label);
    CollectStage s(2);
    s.stat.holeComponent->pointMagnification = c.magnification;
    s.items[1]->point = c.point;
    // Receiving the second item leaves the first on the ground, which keeps the phase from ending
    // within this test.
    s.Receive(s.items[1]);
    EXPECT_EQ(s.stat.getCharacterTypes, (std::vector<CharacterType>{CharacterType::Big}));
    ASSERT_EQ(s.trace.Count("onGetPoint"), 1);
    const auto got = std::find_if(s.trace.raises.begin(), s.trace.raises.end(),
                                  [](const Trace::Raise& r) { return r.name == "onGetPoint"; });
    EXPECT_EQ(got->args.at(0).integer, c.point);
    const Mallow::Entity* effect = s.Spawned(2);  // after the two fall items
    ASSERT_NE(effect, nullptr);
    auto* label = effect->GetComponent<GetPointEffectComponent>();
    EXPECT_EQ(label->pointText->text, c.label);
    EXPECT_EQ(effect->transform->parent(), &s.playUI->transform());
    const engine::Vec3 screen = s.HoleOnScreen();
    // The projected point's depth is dropped: effects lie in the panel's plane at z = 0.
    ExpectAt(effect->transform->position(), engine::Vec3(screen.x, screen.y, 0.0f));
    EXPECT_EQ(effect->transform->localScale(), engine::Vec3(1.5f));
    EXPECT_EQ(s.trace.Count("onTransferPhase"), 0) << "one figure is still on the ground";
  }
}

TEST(CollectRules, OnlyASizeUpShowsItsEffectFiftyPixelsAboveTheHole) {
  CollectStage s(1);
  s.bus().onSpawnLevelUpEffect(UpgradeType::Timer);
  s.bus().onSpawnLevelUpEffect(UpgradeType::Point);
  EXPECT_EQ(s.trace.Count("onSpawnedEntity"), 1);  // the fall item only
  s.bus().onSpawnLevelUpEffect(UpgradeType::Scale);
  // Index 0 is the fall item, so index 1 is the first effect, and the two earlier upgrades must
  // not have taken that place.
  const Mallow::Entity* effect = s.Spawned(1);
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(effect->GetComponent<SizeUpEffectComponent>(), nullptr);
  const engine::Vec3 screen = s.HoleOnScreen();
  ExpectAt(effect->transform->position(), engine::Vec3(screen.x, screen.y + 50.0f, 0.0f));
  EXPECT_EQ(effect->transform->parent(), &s.playUI->transform());
  EXPECT_EQ(effect->transform->localScale(), engine::Vec3(2.0f));
}

TEST(CollectRules, AHoleThatGrowsOnAFigureShowsTheSizeUpBeforeThePoints) {
  CollectStage s(2);
  // The hole's growth answers onGetPoint with a size step.
  s.bus().onGetPoint += [&](int) { s.bus().onSpawnLevelUpEffect(UpgradeType::Scale); };
  s.Receive(s.items[0]);
  EXPECT_NE(s.Spawned(2)->GetComponent<SizeUpEffectComponent>(), nullptr);
  EXPECT_NE(s.Spawned(3)->GetComponent<GetPointEffectComponent>(), nullptr);
}

TEST(CollectRules, ThePhaseEndsWhenTheLastFigureIsReceived) {
  CollectStage s(2);
  // One frame of 1/60 s is far from the 20 s period, so the end seen below can come only from the
  // last figure.
  s.Frame();
  s.Receive(s.items[0]);
  EXPECT_EQ(s.trace.Count("onTransferPhase"), 0);
  s.Receive(s.items[1]);
  EXPECT_EQ(s.trace.Count("onTransferPhase"), 1);
  EXPECT_EQ(s.stat.getCharacterTypes, (std::vector<CharacterType>{CharacterType::Mini, CharacterType::Big}));
}

TEST(CollectRules, AMissingEffectTemplateIsNamedOnceAndTheRulesGoOn) {
  std::vector<std::string> errors;
  // The sink holds a reference to the local `errors`, so it has to be reset before this function
  // returns.
  engine::log::SetSink([&](engine::log::Level level, std::string_view text) {
    if (level == engine::log::Level::Error) errors.emplace_back(text);
  });
  CollectStage s(3);
  // Cleared after Start(), so the rules meet the missing templates when they try to spawn an
  // effect.
  s.stat.getPointEffectPrefab = nullptr;
  s.stat.sizeUpEffectPrefab = nullptr;
  s.bus().onGetPoint += [&](int) { s.bus().onSpawnLevelUpEffect(UpgradeType::Scale); };
  for (FallItemComponent* item : s.items) s.Receive(item);
  // Done ahead of the checks because a failing ASSERT returns at once and would leave the sink
  // pointing at a dead vector.
  engine::log::ResetSink();
  EXPECT_EQ(s.trace.Count("onGetPoint"), 3) << "every figure still scores";
  EXPECT_EQ(s.trace.Count("onTransferPhase"), 1) << "and the last one still ends the phase";
  EXPECT_EQ(s.trace.Count("onSpawnedEntity"), 3) << "the three fall items; no effect";
  ASSERT_EQ(errors.size(), 2u) << "each missing template named once";
  // The size-up is requested from within onGetPoint, ahead of the label, so its error comes first.
  // Three receipts make six failed attempts but only two messages.
  EXPECT_NE(errors[0].find("GameStat.sizeUpEffectPrefab"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("GameStat.getPointEffectPrefab"), std::string::npos) << errors[1];
}

TEST(CollectRules, ThePhaseEndsByTimeCountedOnlyWhileStartedAndUndecided) {
  CollectStage s(0);  // no figure at all: only the time ends this phase
  s.stat.isStarted = false;
  // 200 frames of 0.25 s make 50 s, well over the period, so counting in either of these two loops
  // would end the phase too early.
  for (int i = 0; i < 200; ++i) s.Frame(0.25f);  // the upgrade panel is open
  s.stat.isStarted = true;
  s.stat.isFinished = true;
  for (int i = 0; i < 200; ++i) s.Frame(0.25f);
  s.stat.isFinished = false;
  for (int i = 0; i < 79; ++i) s.Frame(0.25f);  // 19.75 s of a 20 s period
  EXPECT_EQ(s.trace.Count("onTransferPhase"), 0);
  s.Frame(0.25f);
  // 200 + 200 + 79 + 1 frames give 480. Steps of 0.25 are exact in binary, so the 80th counted
  // frame reaches 20 s without rounding error.
  EXPECT_EQ(s.trace.Frames("onTransferPhase"), (std::vector<long>{480}));
}

TEST(CollectRules, BothEndsInOneFrameRaiseTwiceAndReachTheHandlersStillSubscribed) {
  for (bool transferEmptiesTheEvent : {true, false}) {
    SCOPED_TRACE(transferEmptiesTheEvent ? "as the game frame does" : "a handler that stays");
    CollectStage s(1);
    // Four frames of 0.25 s fill this period, so the time runs out in frame 4, the same frame in
    // which the hook below delivers the only figure.
    s.stat.holeComponent->collectPeriod = 1.0f;
    int reached = 0;
    s.bus().onTransferPhase += [&] {
      ++reached;
      // Emptying the event from its own handler leaves nobody subscribed for the second raise of
      // that frame.
      if (transferEmptiesTheEvent) s.bus().onTransferPhase.Clear();
    };
    // The last figure lands in the physics stage of the frame in which the time runs out.
    s.loop.AddHook(engine::FrameStage::Physics, [&](float) {
      if (engine::Runtime::Current().time().frameCount == 4) s.Receive(s.items[0]);
    });
    for (int i = 0; i < 4; ++i) s.Frame(0.25f);
    // The trace observes raises, not handlers, so it shows two in both cases, while `reached` is 1
    // after the event was emptied and 2 when the handler stays.
    EXPECT_EQ(s.trace.Frames("onTransferPhase"), (std::vector<long>{4, 4}));
    EXPECT_EQ(reached, transferEmptiesTheEvent ? 1 : 2);
  }
}

}  // namespace
