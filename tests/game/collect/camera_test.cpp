// The camera riding with the hole, backing off as it grows, and moving to the attack mount.
#include "tests/game/collect/collect_stage.hpp"

namespace {

using namespace sinkhole::test::collect;

constexpr float kDt = 1.0f / 60.0f;

class CameraFollow : public CollectStage {
 protected:
  Vec3 camera() const { return cameraObject->transform().position(); }
  CameraMovementSystem& system() { return *System<CameraMovementSystem>(); }
  void Grow() {
    ++save().scaleLevel;
    bus().onHoleScaleLevelUp();
  }
};

TEST_F(CameraFollow, KeepsItsAuthoredOffsetAndSettlesOneStepBackWithinTheWindow) {
  const engine::Quat rotation = cameraObject->transform().rotation();
  BootAndStart();
  EXPECT_NEAR(glm::distance(camera(), Vec3(0, 10, -10)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(system().direction, Vec3(0, 1.41421356f, -1.41421356f)), 0.0f, 1e-5f);

  // The hole moves: the camera moves with it in the same frame.
  hole->transform().SetPosition(Vec3(2, 0, 3));
  master->OnUpdate(kDt);
  EXPECT_NEAR(glm::distance(camera(), Vec3(2, 10, -7)), 0.0f, 1e-5f);

  Grow();
  int frames = 0;
  while (frames < 100 && glm::distance(system().zoomOutOffset, system().direction) > 1e-6f) {
    master->OnUpdate(kDt);
    ++frames;
  }
  EXPECT_LE(static_cast<float>(frames) * kDt, 0.7f + 2 * kDt);  // there within the 0.7 s window
  EXPECT_GT(frames, 10);                    // eased, not jumped
  EXPECT_NEAR(glm::distance(camera() - holePosition(), Vec3(0, 11.41421356f, -11.41421356f)), 0.0f, 1e-4f);
  for (int i = 0; i < 60; ++i) master->OnUpdate(kDt);  // settled: later windows move nothing
  EXPECT_NEAR(glm::distance(camera() - holePosition(), Vec3(0, 11.41421356f, -11.41421356f)), 0.0f, 1e-4f);
  EXPECT_EQ(cameraObject->transform().rotation(), rotation);  // never turned
}

TEST_F(CameraFollow, EachFrameClosesTheGapByTheShareOfTheWindowSpentSoFar) {
  // After a step the window restarts: each frame first moves the offset by t = (time counted
  // so far) / 0.7 s of what is left, then counts the frame. The first frame moves nothing.
  BootAndStart();
  Grow();
  struct Case {
    int frame;
    float length;  // of the zoom-out offset after that frame; the step's target is 2
  };
  const Case cases[] = {{1, 0.0f}, {2, 0.0476190f}, {3, 0.1405896f}, {5, 0.4378423f}, {10, 1.3747646f}};
  int frame = 0;
  for (const Case& c : cases) {
    while (frame < c.frame) {
      master->OnUpdate(kDt);
      ++frame;
    }
    EXPECT_NEAR(glm::length(system().zoomOutOffset), c.length, 1e-4f) << "frame " << c.frame;
  }
}

TEST_F(CameraFollow, ALevelSavedWithoutTheEventIsReadWhenTheWindowEnds) {
  BootAndStart();
  save().scaleLevel = 1;  // no onHoleScaleLevelUp
  for (int i = 0; i < 40; ++i) master->OnUpdate(kDt);
  EXPECT_EQ(system().currentLevel, 0) << "inside the window the level is not read again";
  EXPECT_EQ(glm::length(system().zoomOutOffset), 0.0f);
  for (int i = 0; i < 100; ++i) master->OnUpdate(kDt);  // the window ends at 0.7 s
  EXPECT_EQ(system().currentLevel, 1);
  EXPECT_NEAR(glm::length(system().zoomOutOffset), 2.0f, 1e-4f);
}

TEST_F(CameraFollow, StartsBackedOffForTheSavedSize) {
  save().scaleLevel = 3;
  Boot();
  const Vec3 line = glm::normalize(Vec3(0, 10, -10));
  EXPECT_NEAR(glm::distance(camera(), Vec3(0, 10, -10) + 6.0f * line), 0.0f, 1e-4f);
}

TEST_F(CameraFollow, ASecondStepRestartsTheWindowAndHeadsForTheNewLevel) {
  BootAndStart();
  Grow();
  for (int i = 0; i < 20; ++i) master->OnUpdate(kDt);
  const float partWay = glm::length(system().zoomOutOffset);
  EXPECT_GT(partWay, 0.0f);
  EXPECT_LT(partWay, 2.0f);
  Grow();
  EXPECT_EQ(system().zoomOutTimeCount, 0.0f);
  EXPECT_EQ(system().currentLevel, 2);
  for (int i = 0; i < 60; ++i) master->OnUpdate(kDt);
  EXPECT_NEAR(glm::length(system().zoomOutOffset), 4.0f, 1e-4f);
}

TEST_F(CameraFollow, MovesBeforeTheStartButtonSoPurchasesShow) {
  Boot();
  save().scaleLevel = 1;
  bus().onHoleScaleLevelUp();
  for (int i = 0; i < 60; ++i) master->OnUpdate(kDt);
  EXPECT_NEAR(glm::length(camera()), std::sqrt(200.0f) + 2.0f, 1e-4f);
}

TEST_F(CameraFollow, StaysOnTheAttackMountWhateverTheHoleDoes) {
  BootAndStart();
  bus().onStartEnding();
  const Vec3 mount = attackMount->transform().position();
  EXPECT_NEAR(glm::distance(camera(), mount), 0.0f, 1e-5f);
  EXPECT_EQ(cameraObject->transform().parent(), &attackMount->transform());
  EXPECT_NEAR(std::abs(glm::dot(cameraObject->transform().rotation(), attackMount->transform().rotation())), 1.0f, 1e-6f);
  stat.currentPhase = Mallow::GamePhase::Attack;
  hole->transform().SetPosition(Vec3(4, 0, 4));
  for (int i = 0; i < 10; ++i) master->OnUpdate(kDt);
  EXPECT_NEAR(glm::distance(camera(), mount), 0.0f, 1e-5f);
}

}  // namespace
