// Real SDL events (pushed onto SDL's queue, polled back) read as the phases a touch reader expects.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/scene/runtime.hpp"

namespace {

using namespace engine;

// Pushes hand-built SDL events onto SDL's own queue, polls them back into an Input and checks the
// phases, positions and button states that come out. A test queues events with the Push helpers,
// calls Frame to drain the queue and advance the input by one frame, then reads the result. Frame
// with nothing pushed stands for a frame in which the pointers rest. SetUp gives the window the
// same size in both of its units, so mouse coordinates scale one to one until a test sets another
// size.
class InputSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Starting video can queue events of its own; dropping them lets the first Frame see only what
    // the test pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    input.SetWindowSize(540, 960, 540, 960);
  }
  void TearDown() override { SDL_Quit(); }

  // One frame: SDL's queue into the input, then the per-frame update.
  void Frame() {
    // Everything queued goes in before the single Update, so all pushes between two calls of Frame
    // belong to the same frame.
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.HandleEvent(e);
    input.Update(1.0f / 60.0f);
  }
  static void PushMouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error, so comparing with 1 catches both failures. A failed ASSERT here leaves only
    // this helper; the test itself runs on.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushMouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // x and y are fractions of the window, from 0 to 1, not pixels. The default device only has to
  // differ from SDL_MOUSE_TOUCHID, which marks touches SDL makes out of the mouse.
  static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  Runtime runtime;
  Input input{runtime};
};

TEST_F(InputSdlTest, MouseButtonPressHoldRelease) {
  struct Step {
    int pushDown, pushUp;  // push a left press / release at (100, 200) before the frame
    bool down, held, up;
  };
  const Step steps[] = {
      {0, 0, false, false, false},
      {1, 0, true, true, false},   // the press frame reads as pressed and held
      {0, 0, false, true, false},  // held in every frame, moving or not
      {0, 0, false, true, false},
      {0, 1, false, false, true},  // the release frame
      {0, 0, false, false, false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (steps[i].pushDown) PushMouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    if (steps[i].pushUp) PushMouseButton(SDL_MOUSEBUTTONUP, 100, 200);
    Frame();
    EXPECT_EQ(input.GetMouseButtonDown(0), steps[i].down) << "frame " << i;
    EXPECT_EQ(input.GetMouseButton(0), steps[i].held) << "frame " << i;
    EXPECT_EQ(input.GetMouseButtonUp(0), steps[i].up) << "frame " << i;
    // The left button's press must not show up under another index.
    EXPECT_FALSE(input.GetMouseButton(1));
  }
  // Window y counts down from the top row; ours counts up from the bottom row.
  EXPECT_EQ(input.mousePosition(), Vec3(100.0f, 959.0f - 200.0f, 0.0f));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputSdlTest, MouseMotionMovesThePositionAndHighDpiScalesIt) {
  // 270 x 480 window units cover 540 x 960 pixels, a factor of 2. So (10, 0) becomes x = 20 and y
  // = 959 - 0, and (135, 240) becomes x = 270 and y = 959 - 480 = 479.
  input.SetWindowSize(270, 480, 540, 960);
  PushMouseMotion(10, 0);
  Frame();
  EXPECT_EQ(input.mousePosition(), Vec3(20.0f, 959.0f, 0.0f));
  PushMouseMotion(135, 240);
  Frame();
  EXPECT_EQ(input.mousePosition(), Vec3(270.0f, 479.0f, 0.0f));
}

TEST_F(InputSdlTest, FingerPhasesFromDownToGone) {
  PushFinger(SDL_FINGERDOWN, 3, 0.25f, 0.25f);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  const Vec2 start(0.25f * 539.0f, 0.75f * 959.0f);  // normalised, y flipped, in pixels
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, start);
  // SDL's finger 3 is listed as 0: the input hands out its own lowest free id instead of passing
  // SDL's on.
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0.0f));
  EXPECT_TRUE(input.touchSupported());

  Frame();  // resting
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

  PushFinger(SDL_FINGERMOTION, 3, 0.5f, 0.25f);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  // From 0.25 to 0.5 of the width is 0.25 * 539 = 134.75 pixels. The delta is a difference of two
  // rounded positions, hence the comparison with tolerance.
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, 0.25f * 539.0f);
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.y, 0.0f);

  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0.0f));

  PushFinger(SDL_FINGERUP, 3, 0.5f, 0.25f);
  Frame();
  // A lifted finger stays listed for one more frame so that readers can see Ended; the frame after
  // that drops it.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButton(0));  // a finger is not the mouse
}

// The release waits behind the press of the same pointer, so one batch of events plays out over
// two frames: first pressed and Began, then released and Ended. Without the wait a quick click or
// tap would be missed by code that polls once per frame.
TEST_F(InputSdlTest, PressAndReleaseInOneFrameAreBothSeen) {
  PushMouseButton(SDL_MOUSEBUTTONDOWN, 5, 5);
  PushMouseButton(SDL_MOUSEBUTTONUP, 5, 5);
  PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  PushFinger(SDL_FINGERUP, 1, 0.5f, 0.5f);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputSdlTest, EventsSdlSynthesisesFromTheOtherPointerAreIgnored) {
  // SDL can mirror touches as mouse events and the mouse as touches, marked by these two ids.
  // Counting the mirrored events would report one physical pointer twice.
  PushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
  PushMouseMotion(50, 50, SDL_TOUCH_MOUSEID);
  PushFinger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);
  Frame();
  EXPECT_FALSE(input.GetMouseButton(0));
  // The position is still at its initial zero, so the mirrored motion was dropped as well as the
  // press.
  EXPECT_EQ(input.mousePosition(), Vec3(0.0f));
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.touchSupported());
}

TEST_F(InputSdlTest, FocusLossCancelsTouchesAndReleasesButtons) {
  PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  PushMouseButton(SDL_MOUSEBUTTONDOWN, 5, 5);
  Frame();
  // After this second frame the finger is resting and the button is merely held, so the focus loss
  // meets settled pointers, not fresh presses.
  Frame();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
  // Buttons have no cancelled state; losing the focus reads as an ordinary release.
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));
  // The platform's late release of the cancelled finger changes nothing.
  PushFinger(SDL_FINGERUP, 1, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
