// The hole's growth as points come in, shrinking as they go out, the countdown, and parking.
#include <cmath>

#include "tests/game/collect/collect_stage.hpp"

namespace {

using namespace sinkhole::test::collect;

// Feeds points, losses and time to the hole system and checks size, gauge, countdown and parking
// against the stage's tuning values. A test sets the starting levels in the save, boots the stage,
// then raises bus events or drives the scheduler directly, and reads the results from the save,
// the hole component and the system. Starting levels have to be set before boot, because the first
// threshold and radius are taken from them there.
class HoleGrowth : public CollectStage {
 protected:
  void SetUp() override {
    bus_ = nullptr;
  }
  // Boots and records the events the hole raises.
  void BootRecording() {
    // Boot has to come first: bus() goes through the scheduler, which Boot creates. Events raised
    // while booting or starting are therefore not in the counters.
    BootAndStart();
    bus().onHoleScaleLevelUp += [this] { ++scaleUps; };
    bus().onVribrate += [this](Mallow::HapticsType t) { vibrations.push_back(t); };
    bus().onSpawnLevelUpEffect += [this](UpgradeType t) { effects.push_back(t); };
    bus().onFinishedLimitTime += [this] { ++timeUps; };
  }
  HoleControlSystem& system() { return *System<HoleControlSystem>(); }
  float gauge() const { return holeComponent->getGauge->fillAmount; }
  std::string countdown() const { return holeComponent->countDownText->text; }

  int scaleUps = 0, timeUps = 0;
  std::vector<Mallow::HapticsType> vibrations;
  std::vector<UpgradeType> effects;
  Mallow::GameEvent* bus_;
};

// The threshold at boot is 10 x (level + 1), while a step sets it to 10 x the level just reached.
// So levels 0 and 1 both ask for 10, then come 20 and 30, which puts the steps at 10, 20, 40 and
// 70 figures.
TEST_F(HoleGrowth, StepsNeedTenTenTwentyThirtyPointsFromLevelZero) {
  BootRecording();
  EXPECT_EQ(system().maxItem, 10.0f);
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.0f);
  EXPECT_EQ(hole->transform().localScale(), Vec3(2.0f));
  std::vector<int> stepAt;  // the figure count at which each size step happened
  for (int figure = 1; figure <= 70; ++figure) {
    const int before = save().scaleLevel;
    bus().onGetPoint(1);
    if (save().scaleLevel != before) stepAt.push_back(figure);
  }
  EXPECT_EQ(stepAt, (std::vector<int>{10, 20, 40, 70}));
  EXPECT_EQ(scaleUps, 4);
  EXPECT_EQ(vibrations.size(), 70u);  // every figure, size step or not
  for (Mallow::HapticsType t : vibrations) EXPECT_EQ(t, Mallow::HapticsType::Light);
  EXPECT_EQ(std::count(effects.begin(), effects.end(), UpgradeType::Scale), 4);
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.0f + 0.5f * 4);
  EXPECT_EQ(hole->transform().localScale(), Vec3(2.0f * holeComponent->radius));
  EXPECT_EQ(system().maxItem, 40.0f);
  EXPECT_FLOAT_EQ(gauge(), 0.0f);
}

// Booting at level 2 asks for 10 x 3 = 30; the step to level 3 asks for 10 x 3 again, and level 4
// for 40. The totals are 30, 60 and 100.
TEST_F(HoleGrowth, FromLevelTwoTheStepsNeedThirtyThirtyForty) {
  save().scaleLevel = 2;
  BootRecording();
  std::vector<int> stepAt;
  for (int figure = 1; figure <= 100; ++figure) {
    const int before = save().scaleLevel;
    bus().onGetPoint(1);
    if (save().scaleLevel != before) stepAt.push_back(figure);
  }
  EXPECT_EQ(stepAt, (std::vector<int>{30, 60, 100}));
}

// A figure causes at most one step, however many points it brings; the rest stays in getItem. Here
// 26 - 10 leaves 16 against a new threshold of 10, so the second step waits for the next figure.
TEST_F(HoleGrowth, OneBigFigureStepsOnceAndCarriesTheSurplus) {
  save().pointLevel = 2;  // point factor 1 + 0.5 x 2 = 2
  BootRecording();
  EXPECT_FLOAT_EQ(holeComponent->pointMagnification, 2.0f);
  bus().onGetPoint(13);  // 26 growth points against 10 needed
  EXPECT_EQ(save().scaleLevel, 1);
  EXPECT_EQ(scaleUps, 1);
  EXPECT_FLOAT_EQ(system().getItem, 16.0f);
  EXPECT_FLOAT_EQ(system().maxItem, 10.0f);
  EXPECT_FLOAT_EQ(gauge(), 1.6f);  // above 1: shown full until the next figure
  bus().onGetPoint(1);             // 18 >= 10: the next step
  EXPECT_EQ(save().scaleLevel, 2);
  EXPECT_FLOAT_EQ(system().getItem, 8.0f);
  EXPECT_FLOAT_EQ(gauge(), 8.0f / 20.0f);
}

TEST_F(HoleGrowth, TheHoleStopsGrowingAtTheTopSizeTheSaveRecordHolds) {
  // One level below the top, so the first huge figure takes the last step and the other two must
  // raise neither the level nor the event.
  save().scaleLevel = Mallow::SaveData::kMaxScaleLevel - 1;
  BootRecording();
  EXPECT_FLOAT_EQ(system().maxItem, 10.0f * Mallow::SaveData::kMaxScaleLevel);
  for (int i = 0; i < 3; ++i) bus().onGetPoint(1'000'000);
  EXPECT_EQ(save().scaleLevel, Mallow::SaveData::kMaxScaleLevel);
  EXPECT_EQ(scaleUps, 1);
  EXPECT_EQ(vibrations.size(), 3u);  // every figure still counts
  EXPECT_GE(gauge(), 1.0f);          // shown full from then on
  EXPECT_TRUE(std::isfinite(holeComponent->radius));
}

TEST_F(HoleGrowth, ASizeStepRebuildsTheOpeningAtOnce) {
  BootRecording();
  EXPECT_FALSE(system().generateMesh);
  for (int i = 0; i < 10; ++i) bus().onGetPoint(1);
  ASSERT_TRUE(system().generateMesh);
  EXPECT_EQ(groundMesh->sharedMesh(), system().generateMesh.get());
  // The path follows the new radius (1.5) around the hole at the origin: its bottom point.
  EXPECT_NEAR(system().pointPositions[0].y, -1.5f / 200.0f, 1e-7f);
}

// A loss down to zero or below takes one level off and refills to 10 x (new level + 1) minus the
// shortfall: 2 - 6 = -4 gives level 1 and 20 - 4 = 16. At level 0 the level stays, but the refill
// still happens.
TEST_F(HoleGrowth, LosingPointsShrinksTheHoleButNeverBelowLevelZero) {
  save().scaleLevel = 2;
  BootRecording();
  bus().onGetPoint(5);
  EXPECT_FLOAT_EQ(system().getItem, 5.0f);
  bus().onLostPoint(3);  // 2 left: nothing else happens
  EXPECT_FLOAT_EQ(system().getItem, 2.0f);
  EXPECT_EQ(save().scaleLevel, 2);
  const std::size_t vibrationsBefore = vibrations.size();
  bus().onLostPoint(6);  // 4 short: level 1, refilled to 20 - 4
  EXPECT_EQ(save().scaleLevel, 1);
  EXPECT_FLOAT_EQ(system().getItem, 16.0f);
  EXPECT_FLOAT_EQ(system().maxItem, 20.0f);
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.5f);
  EXPECT_EQ(hole->transform().localScale(), Vec3(3.0f));
  bus().onLostPoint(16);  // exactly empty: level 0, refilled to 10
  EXPECT_EQ(save().scaleLevel, 0);
  EXPECT_FLOAT_EQ(system().getItem, 10.0f);
  bus().onLostPoint(13);  // 3 short at level 0: stays at 0, refilled to 10 - 3
  EXPECT_EQ(save().scaleLevel, 0);
  EXPECT_FLOAT_EQ(system().getItem, 7.0f);
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.0f);
  EXPECT_EQ(vibrations.size(), vibrationsBefore);  // shrinking is silent
  EXPECT_EQ(scaleUps, 0);
}

TEST_F(HoleGrowth, CountdownShowsMinutesAndSecondsAndStopsAtZero) {
  BootRecording();
  EXPECT_FLOAT_EQ(holeComponent->collectPeriod, 30.0f);
  EXPECT_EQ(countdown(), "0:30");
  EXPECT_FLOAT_EQ(holeComponent->countDownImage->fillAmount, 1.0f);
  // The remaining 29.99 s are cut to whole seconds, not rounded, so the text drops at once.
  master->OnUpdate(0.01f);
  EXPECT_EQ(countdown(), "0:29");
  for (int i = 0; i < 299; ++i) master->OnUpdate(0.1f);  // 29.91 s in all
  EXPECT_EQ(countdown(), "0:00");
  EXPECT_EQ(timeUps, 0);
  EXPECT_NEAR(holeComponent->countDownImage->fillAmount, 0.09f / 30.0f, 1e-4f);
  // Only 0.09 s are left, so this update already passes the end and the next one lies beyond it.
  master->OnUpdate(0.1f);
  master->OnUpdate(0.1f);
  EXPECT_EQ(countdown(), "0:00");
  EXPECT_EQ(holeComponent->countDownImage->fillAmount, 0.0f);
  EXPECT_EQ(timeUps, 2);  // raised in every frame past the end
}

TEST_F(HoleGrowth, TheCountdownWaitsForTheStartButton) {
  save().timerLevel = 3;  // 30 + 5 x 3 = 45 s
  Boot();
  EXPECT_EQ(holeComponent->countDownText->text, "0:45");
  for (int i = 0; i < 20; ++i) master->OnUpdate(0.1f);
  EXPECT_EQ(System<HoleControlSystem>()->timeLimitCount, 0.0f);
  PressStart();
  master->OnUpdate(0.1f);
  EXPECT_EQ(holeComponent->countDownText->text, "0:44");
}

TEST_F(HoleGrowth, TimerAndPointLevelUpsRecomputeAndAnnounceTheirEffect) {
  BootRecording();
  // The event carries no level, so the save has to be changed before it is raised; the period is
  // then recomputed as 30 + 5 x 2 = 40 s.
  save().timerLevel = 2;
  bus().onHoleTimerLevelUp();
  EXPECT_FLOAT_EQ(holeComponent->collectPeriod, 40.0f);
  EXPECT_EQ(countdown(), "0:40");
  save().pointLevel = 1;
  bus().onHolePointLevelUp();
  EXPECT_FLOAT_EQ(holeComponent->pointMagnification, 1.5f);
  save().scaleLevel = 1;
  bus().onHoleScaleLevelUp();
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.5f);
  EXPECT_EQ(effects, (std::vector<UpgradeType>{UpgradeType::Timer, UpgradeType::Point, UpgradeType::Scale}));
  EXPECT_FALSE(System<HoleControlSystem>()->generateMesh);  // a bought size waits for a move
  EXPECT_EQ(System<HoleControlSystem>()->maxItem, 10.0f);   // and does not change the gauge
}

TEST_F(HoleGrowth, ParkingHidesTheDisplaysAndStopsReportingFigures) {
  BootRecording();
  bus().onStartEnding();
  EXPECT_EQ(holePosition(), Vec3(0.0f, 0.01f, -2.0f));
  EXPECT_FALSE(holeComponent->collider->enabled());
  EXPECT_FALSE(holeComponent->arrowRoot->sceneObject()->activeSelf());
  EXPECT_FALSE(holeComponent->getGauge->sceneObject()->activeSelf());
  EXPECT_FALSE(holeComponent->timerRoot->activeSelf());
  EXPECT_FLOAT_EQ(holeComponent->radius, 1.0f);
  // Parking moves the hole without a rebuild, so the ground keeps its mesh.
  EXPECT_FALSE(System<HoleControlSystem>()->generateMesh);
}

}  // namespace
