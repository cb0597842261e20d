// The input's per-frame rules on its own events: several fingers, taps, events that must wait.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.hpp"
#include "engine/scene/runtime.hpp"

namespace {

using namespace engine;

// The phases of the listed touches as one string: "B" Began, "M" Moved, "S" Stationary,
// "E" Ended, "C" Canceled, each followed by the finger id.
std::string Phases(const Input& in) {
  std::string s;
  for (const Touch& t : in.touches()) {
    s += "BMSEC"[static_cast<int>(t.phase)];
    s += std::to_string(t.fingerId);
    s += ' ';
  }
  return s;
}

class InputPhasesTest : public ::testing::Test {
 protected:
  void Frame() { input.Update(1.0f / 60.0f); }
  Runtime runtime;
  Input input{runtime};
};

TEST_F(InputPhasesTest, IsTheRuntimesService) {
  EXPECT_EQ(Input::Current(), &input);
  EXPECT_EQ(runtime.GetService<Input>(), &input);
}

TEST_F(InputPhasesTest, FingersGetTheLowestFreeIdAndKeepTheirOrder) {
  input.Push(PointerEvent::FingerDown(100, {10, 10}));
  input.Push(PointerEvent::FingerDown(200, {20, 20}));
  Frame();
  EXPECT_EQ(Phases(input), "B0 B1 ");
  input.Push(PointerEvent::FingerUp(100, {10, 10}));
  input.Push(PointerEvent::FingerMove(200, {25, 20}));
  Frame();
  EXPECT_EQ(Phases(input), "E0 M1 ");
  EXPECT_EQ(input.GetTouch(1).deltaPosition, Vec2(5, 0));
  input.Push(PointerEvent::FingerDown(300, {30, 30}));  // id 0 is free again once 100 is gone
  Frame();
  EXPECT_EQ(Phases(input), "S1 B0 ");
  EXPECT_EQ(input.GetTouch(1).position, Vec2(30, 30));
}

TEST_F(InputPhasesTest, EachPointerChangesPhaseOncePerFrameAndNothingIsLost) {
  // Two whole clicks and two whole taps in one frame play out over the next frames, in order.
  for (int i = 0; i < 2; ++i) {
    input.Push(PointerEvent::MouseDown(0, {1, 1}));
    input.Push(PointerEvent::MouseUp(0, {1, 1}));
    input.Push(PointerEvent::FingerDown(9, {5, 5}));
    input.Push(PointerEvent::FingerUp(9, {5, 5}));
  }
  const char* fingers[] = {"B0 ", "E0 ", "B0 ", "E0 ", ""};
  const bool downs[] = {true, false, true, false, false};
  const bool ups[] = {false, true, false, true, false};
  for (int f = 0; f < 5; ++f) {
    Frame();
    EXPECT_EQ(Phases(input), fingers[f]) << "frame " << f;
    EXPECT_EQ(input.GetMouseButtonDown(0), downs[f]) << "frame " << f;
    EXPECT_EQ(input.GetMouseButtonUp(0), ups[f]) << "frame " << f;
  }
  // A held-back pointer does not hold back the others.
  input.Push(PointerEvent::FingerDown(1, {0, 0}));
  input.Push(PointerEvent::FingerUp(1, {0, 0}));
  input.Push(PointerEvent::FingerDown(2, {50, 50}));
  Frame();
  EXPECT_EQ(Phases(input), "B0 B1 ");
}

TEST_F(InputPhasesTest, MovesBeforeAReleaseCountAndMovesAfterAWaitingReleaseWait) {
  input.Push(PointerEvent::FingerDown(1, {0, 0}));
  Frame();
  input.Push(PointerEvent::FingerMove(1, {4, 0}));
  input.Push(PointerEvent::FingerUp(1, {6, 0}));
  Frame();
  EXPECT_EQ(Phases(input), "E0 ");
  EXPECT_EQ(input.GetTouch(0).position, Vec2(6, 0));
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(6, 0));
}

TEST_F(InputPhasesTest, CancelInThePressFrameWaitsForTheNextFrame) {
  input.Push(PointerEvent::FingerDown(1, {0, 0}));
  input.Push(PointerEvent::CancelAll());
  input.Push(PointerEvent::FingerDown(2, {9, 9}));  // after the cancel: waits behind it
  Frame();
  EXPECT_EQ(Phases(input), "B0 ");
  Frame();
  EXPECT_EQ(Phases(input), "C0 B1 ");
  Frame();
  EXPECT_EQ(Phases(input), "S1 ");
}

TEST_F(InputPhasesTest, TapCountGrowsForQuickTapsNearTheSamePlace) {
  struct Case {
    const char* name;
    int gapFrames;  // frames between a release and the next press
    Vec2 second;
    int expected;
  };
  const Case cases[] = {
      {"quick, same place", 5, {100, 100}, 2},
      {"quick, close by", 5, {120, 110}, 2},
      {"quick, far away", 5, {300, 100}, 1},
      {"too slow", 40, {100, 100}, 1},
  };
  for (const Case& c : cases) {
    Runtime rt;
    Input in(rt);
    in.Push(PointerEvent::FingerDown(1, {100, 100}));
    in.Update(1.0f / 60.0f);
    EXPECT_EQ(in.GetTouch(0).tapCount, 1) << c.name;
    in.Push(PointerEvent::FingerUp(1, {100, 100}));
    in.Update(1.0f / 60.0f);
    for (int i = 0; i < c.gapFrames; ++i) in.Update(1.0f / 60.0f);
    in.Push(PointerEvent::FingerDown(2, c.second));
    in.Update(1.0f / 60.0f);
    ASSERT_EQ(in.touchCount(), 1) << c.name;
    EXPECT_EQ(in.GetTouch(0).tapCount, c.expected) << c.name;
  }
}

TEST_F(InputPhasesTest, OutOfRangeButtonsReadFalseAndStrayEventsAreIgnored) {
  input.Push(PointerEvent::MouseUp(0, {1, 1}));      // never pressed
  input.Push(PointerEvent::FingerUp(5, {1, 1}));     // never landed
  input.Push(PointerEvent::FingerMove(6, {1, 1}));   // never landed
  input.Push(PointerEvent::MouseDown(7, {1, 1}));    // not a tracked button
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(-1));
  EXPECT_FALSE(input.GetMouseButtonDown(Input::kMouseButtons));
  Frame();  // nothing was held back
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButtonUp(0));
}

}  // namespace
