// Steering the hole like a joystick anchored at the touch-down point.
#include "tests/game/collect/collect_stage.hpp"

namespace {

using namespace sinkhole::test::collect;

constexpr float kDt = 0.1f;

class HoleSteering : public CollectStage {
 protected:
  void Begin(Vec2 p) { bus().onOneTouchBegin(Vec3(p, 0.0f)); }
  void Move(Vec2 p) { bus().onOneTouchMove(Vec3(p, 0.0f)); }
  void End(Vec2 p) { bus().onOneTouchEnded(Vec3(p, 0.0f)); }
  // One scheduler pass, as the updater runs it.
  void Tick() { master->OnUpdate(kDt); }
  HoleControlSystem& system() { return *System<HoleControlSystem>(); }
};

TEST_F(HoleSteering, ADragUnderOnePixelNeitherStartsNorChangesSteering) {
  BootAndStart();
  Begin({100, 100});
  Move({100.9f, 100});
  Tick();
  EXPECT_FALSE(system().isTouching);
  EXPECT_EQ(holePosition(), Vec3(0.0f));

  Move({100, 110});  // steering up
  const Vec3 direction = holeComponent->direction;
  const float speed = holeComponent->currentSpeed;
  Move({100.5f, 100.5f});  // back within a pixel of the anchor: nothing changes
  EXPECT_EQ(holeComponent->direction, direction);
  EXPECT_EQ(holeComponent->currentSpeed, speed);
  EXPECT_TRUE(system().isTouching);
}

TEST_F(HoleSteering, SpeedSaturatesAtFivePixelsAndGrowsEveryTwoSizeLevels) {
  // defaultSpeed 2, intervalSpeed 4: 2 + t x 4 x (level / 2 + 1).
  struct Case {
    int scaleLevel;
    float drag, speed;
  };
  const Case cases[] = {{0, 5.0f, 6.0f}, {0, 50.0f, 6.0f}, {1, 5.0f, 6.0f}, {2, 5.0f, 10.0f},
                        {3, 9.0f, 10.0f}, {0, 2.5f, 4.0f}, {2, 1.0f, 3.6f}};
  for (const Case& c : cases) {
    save().scaleLevel = c.scaleLevel;
    master.reset();
    stat.isStarted = false;
    BootAndStart();
    Begin({200, 200});
    Move({200 + c.drag, 200});
    EXPECT_NEAR(holeComponent->currentSpeed, c.speed, 1e-5f) << c.scaleLevel << " " << c.drag;
  }
}

TEST_F(HoleSteering, DragDirectionMapsScreenUpToWorldZAndRightToWorldX) {
  BootAndStart();
  const std::pair<Vec2, Vec3> cases[] = {{{0, 10}, {0, 0, 1}}, {{10, 0}, {1, 0, 0}},
                                         {{-6, -8}, {-0.6f, 0, -0.8f}}};
  for (const auto& [drag, direction] : cases) {
    Begin({300, 300});
    Move(Vec2(300, 300) + drag);
    EXPECT_NEAR(glm::distance(holeComponent->direction, direction), 0.0f, 1e-6f);
  }
  // Straight up at full speed (6 units/s) for one tick of 0.1 s.
  Begin({300, 300});
  Move({300, 320});
  Tick();
  EXPECT_NEAR(holePosition().z, 0.6f, 1e-5f);
  EXPECT_NEAR(holePosition().x, 0.0f, 1e-6f);
  EXPECT_EQ(holePosition().y, 0.0f);
}

TEST_F(HoleSteering, HoldingStillKeepsTheVelocityAndLiftingStopsAtOnce) {
  BootAndStart();
  Begin({0, 0});
  Move({10, 0});
  Tick();
  const float afterOne = holePosition().x;
  bus().onOneTouchStayed(Vec3(10, 0, 0));  // a resting finger: nothing changes
  Tick();
  Tick();
  EXPECT_NEAR(holePosition().x, 3.0f * afterOne, 1e-5f);
  End({10, 0});
  Tick();
  EXPECT_NEAR(holePosition().x, 3.0f * afterOne, 1e-5f);
  EXPECT_FALSE(system().isTouching);
}

TEST_F(HoleSteering, NothingMovesBeforeStartAndTheFirstTouchAfterItIsTheAnchor) {
  Boot();
  Begin({50, 50});
  Move({50, 90});
  Tick();
  EXPECT_FALSE(system().isTouching);
  EXPECT_EQ(holePosition(), Vec3(0.0f));
  EXPECT_EQ(system().touchStartPos, Vec3(0.0f));  // the touch-down before start was ignored

  PressStart();
  EXPECT_TRUE(stat.isStarted);
  Begin({400, 400});
  Move({400, 402});  // 2 pixels from the new anchor: up at t = 0.4
  EXPECT_NEAR(holeComponent->currentSpeed, 2.0f + 0.4f * 4.0f, 1e-5f);
  EXPECT_NEAR(holeComponent->direction.z, 1.0f, 1e-6f);
}

TEST_F(HoleSteering, ACancelledTouchLeavesTheHoleMoving) {
  BootAndStart();
  Begin({0, 0});
  Move({0, 10});
  bus().onOneTouchCanceled(Vec3(0, 10, 0));
  Tick();
  EXPECT_TRUE(system().isTouching);
  EXPECT_GT(holePosition().z, 0.0f);
}

TEST_F(HoleSteering, SteeringStopsWhenFinishedOrOutOfTheCollectPhase) {
  BootAndStart();
  Begin({0, 0});
  Move({0, 10});
  stat.isFinished = true;
  Tick();
  EXPECT_EQ(holePosition(), Vec3(0.0f));
  stat.isFinished = false;
  stat.currentPhase = Mallow::GamePhase::Attack;
  Tick();
  Move({0, -10});  // ignored outside the collect phase
  EXPECT_EQ(holePosition(), Vec3(0.0f));
  EXPECT_NEAR(holeComponent->direction.z, 1.0f, 1e-6f);
}

TEST_F(HoleSteering, TheArrowLiesFlatAndPointsAlongTheDrag) {
  BootAndStart();
  const engine::Transform& arrow = *holeComponent->arrowRoot;
  for (const Vec2 drag : {Vec2(0, 10), Vec2(10, 0), Vec2(-7, -7)}) {
    Begin({300, 300});
    Move(Vec2(300, 300) + drag);
    Tick();
    // The arrow is drawn along its own y axis: it must point along the steering direction.
    EXPECT_NEAR(glm::distance(arrow.up(), holeComponent->direction), 0.0f, 1e-5f);
    EXPECT_NEAR(arrow.forward().y, -1.0f, 1e-5f);  // flat: its local z points into the ground
  }
}

TEST_F(HoleSteering, TheHolesWholeDiscReachesTheFieldEdgeButNeverHangsOverIt) {
  BootAndStart();
  const float r = holeComponent->radius;
  ASSERT_GT(r, 0.1f);
  Begin({0, 0});
  Move({10, 10});  // toward the corner (12, 9) of the field, at 6 units/s
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_NEAR(holePosition().x, kField.maxX - r, 1e-4f);
  EXPECT_NEAR(holePosition().z, kField.maxZ - r, 1e-4f);
  Move({-10, 0});  // back along the edge and out on the other side
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_NEAR(holePosition().x, kField.minX + r, 1e-4f);
  EXPECT_NEAR(holePosition().z, kField.maxZ - r, 1e-4f);
  EXPECT_EQ(holePosition().y, 0.0f);
}

}  // namespace
