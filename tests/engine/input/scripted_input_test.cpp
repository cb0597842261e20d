// The scripted source plays its events through the input's own update inside a frame loop.
#include <gtest/gtest.h>

#include "engine/input/scripted_input.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"

namespace {

using namespace engine;

// Records what the input shows to behaviours, one entry per frame.
struct Reading {
  int touches = 0;
  // The scripts in these tests never cancel a touch, so this value in a reading means that no
  // touch was listed.
  TouchPhase phase = TouchPhase::Canceled;
  Vec2 position{0.0f};
  bool down = false, held = false, up = false;
};

class InputRecorder : public Behaviour<InputRecorder> {
 public:
  // Update writes through this pointer without a check, so it has to be set before the first frame
  // runs.
  std::vector<Reading>* out = nullptr;
  void Update() override {
    const Input* in = Input::Current();
    Reading r;
    r.touches = in->touchCount();
    // Touch 0 exists only while the count is above zero; otherwise the reading keeps its defaults.
    if (r.touches > 0) {
      r.phase = in->GetTouch(0).phase;
      r.position = in->GetTouch(0).position;
    }
    r.down = in->GetMouseButtonDown(0);
    r.held = in->GetMouseButton(0);
    r.up = in->GetMouseButtonUp(0);
    out->push_back(r);
  }
};

class ScriptedInputTest : public ::testing::Test {
 protected:
  // Connects the chain before any frame runs: the loop drives the input, the input draws on the
  // script, and the recorder in the scene reads the outcome into readings.
  ScriptedInputTest() {
    input.Install(loop);
    script.Attach(input);
    Scene* scene = loop.scenes().CreateScene("Test");
    scene->CreateObject("recorder")->AddBehaviour<InputRecorder>()->out = &readings;
  }
  // Has to stay ahead of input: members are built in declaration order, and input's initialiser
  // calls loop.runtime().
  FrameLoop loop;
  Input input{loop.runtime()};
  ScriptedInput script;
  std::vector<Reading> readings;
};

TEST_F(ScriptedInputTest, FingerDragPlaysBeganMovedEnded) {
  // Starts in frame 1 with two moves: press at (0, 0) in frame 1, halfway at (50, 25) in frame 2,
  // the end point in frame 3, release in frame 4. Frames 0 and 5 show that nothing leaks out on
  // either side.
  script.Drag(1, 2, {0, 0}, {100, 50});
  loop.RunFrames(6);
  ASSERT_EQ(readings.size(), 6u);  // readings[k]: what behaviours saw in the script's frame k
  const Reading* r = readings.data();
  EXPECT_EQ(r[0].touches, 0);
  EXPECT_EQ(r[1].phase, TouchPhase::Began);
  EXPECT_EQ(r[1].position, Vec2(0, 0));
  EXPECT_EQ(r[2].phase, TouchPhase::Moved);
  EXPECT_EQ(r[2].position, Vec2(50, 25));
  EXPECT_EQ(r[3].phase, TouchPhase::Moved);
  EXPECT_EQ(r[3].position, Vec2(100, 50));
  EXPECT_EQ(r[4].phase, TouchPhase::Ended);
  EXPECT_EQ(r[5].touches, 0);
  EXPECT_TRUE(script.done());
}

TEST_F(ScriptedInputTest, MouseTapPlaysPressThenRelease) {
  script.Tap(2, {30, 40}, PointerEvent::Device::Mouse);
  loop.RunFrames(5);
  ASSERT_EQ(readings.size(), 5u);
  EXPECT_FALSE(readings[1].held);
  EXPECT_TRUE(readings[2].down && readings[2].held);
  // The release comes one frame after the press, and in that frame the button no longer counts as
  // held.
  EXPECT_TRUE(readings[3].up && !readings[3].held);
  EXPECT_FALSE(readings[4].up);
  // Scripted positions are already in the input's own coordinates, so y arrives as given, without
  // the flip that SDL's window coordinates get. The position also outlives the release.
  EXPECT_EQ(input.mousePosition(), Vec3(30, 40, 0));
  EXPECT_EQ(readings[2].touches, 0);  // the mouse makes no touches
}

}  // namespace
