// TouchSystem over the touch list and the mouse: phases, double tap, long touch, pinch, UI
// masking and the failed pointer-over query.
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/events/event_trace.hpp"
#include "game/services/multi_platform_touch_utils.hpp"
#include "game/services/touch_system.hpp"
#include "tests/support/stage_fixture.hpp"

namespace {

using engine::PointerEvent;
using engine::Vec2;
using Log = std::vector<std::string>;

class TouchSystemTest : public sinkhole::test::StageFixture {
 protected:
  TouchSystemTest() {
    Mallow::MultiPlatformTouchUtils::Reset();
    input.Install(loop);
    ui->Install(loop);
    touch = Build<Mallow::TouchSystem>();
    auto note = [this](const char* what) {
      return [this, what](const engine::Vec3&) { frameLog.push_back(what); };
    };
    events().onOneTouchBegin += note("begin");
    events().onOneTouchMove += note("move");
    events().onOneTouchStayed += note("stay");
    events().onOneTouchEnded += note("end");
    events().onOneTouchCanceled += note("cancel");
    events().onDoubleTouch += note("double");
    events().onLongTouchBegin += note("long");
  }
  ~TouchSystemTest() override {
    engine::log::ResetSink();
  }

  // One frame: input and UI, then the system; returns the events it raised.
  Log Step(float dt = 1.0f / 60.0f) {
    frameLog.clear();
    loop.Frame(dt);
    master->OnUpdate(dt);
    return frameLog;
  }
  void Fingers() { input.SetTouchSupported(true); }

  // A button covering the lower left 200 x 200 pixels.
  void AddButton() {
    engine::Scene* scene = loop.scenes().CreateScene("UI");
    engine::SceneObject* canvas = scene->CreateObject("Canvas");
    canvas->AddBehaviour<engine::Canvas>();
    engine::SceneObject* b = canvas->AddChild("Button");
    auto* rt = b->AddBehaviour<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetSizeDelta({400, 400});  // canvas units: half a pixel each on the 540 x 960 screen
    rt->SetAnchoredPosition({200, 200});
    b->AddBehaviour<engine::Image>(engine::Vec4(1.0f));
    b->AddBehaviour<engine::Button>();
  }

  engine::Input input{loop.runtime()};
  std::unique_ptr<engine::EventSystem> ui = std::make_unique<engine::EventSystem>(loop.runtime());
  Mallow::TouchSystem* touch = nullptr;
  Log frameLog;
};

TEST_F(TouchSystemTest, RestingFingerStaysAndHeldMouseMovesEveryFrame) {
  Fingers();
  input.Push(PointerEvent::FingerDown(1, {300, 500}));
  EXPECT_EQ(Step(), (Log{"begin"}));
  EXPECT_EQ(Step(), (Log{"stay"}));
  EXPECT_EQ(Step(), (Log{"stay"}));
  input.Push(PointerEvent::FingerMove(1, {310, 500}));
  EXPECT_EQ(Step(), (Log{"move"}));
  EXPECT_EQ(touch->deltaPos, engine::Vec3(10, 0, 0));
  input.Push(PointerEvent::FingerUp(1, {310, 500}));
  EXPECT_EQ(Step(), (Log{"end"}));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Step(), Log{});

  input.SetTouchSupported(false);
  input.Push(PointerEvent::MouseDown(0, {300, 500}));
  EXPECT_EQ(Step(), (Log{"begin"}));
  EXPECT_EQ(Step(), (Log{"move"})) << "a held button reads as a move, still or not";
  EXPECT_EQ(touch->deltaPos, engine::Vec3(0.0f));
  EXPECT_EQ(Step(), (Log{"move"}));
  input.Push(PointerEvent::MouseUp(0, {300, 500}));
  EXPECT_EQ(Step(), (Log{"end"}));
  EXPECT_EQ(touch->touchPos, engine::Vec3(300, 500, 0));
  EXPECT_EQ(Step(), Log{});
}

TEST_F(TouchSystemTest, ReadsTheInputAndUiOfItsOwnRunWhileAnotherRunIsCurrent) {
  AddButton();
  engine::FrameLoop other;  // made last: the current run, with an input of its own and no UI
  engine::Input otherInput{other.runtime()};
  ASSERT_EQ(engine::Runtime::CurrentOrNull(), &other.runtime());
  otherInput.SetTouchSupported(true);
  otherInput.Push(PointerEvent::FingerDown(7, {300, 500}));
  other.Frame(1.0f / 60.0f);

  Fingers();
  input.Push(PointerEvent::FingerDown(1, {300, 500}));
  EXPECT_EQ(Step(), (Log{"begin"})) << "this run's finger, not the other run's";
  input.Push(PointerEvent::FingerUp(1, {300, 500}));
  EXPECT_EQ(Step(), (Log{"end"}));
  for (int i = 0; i < 30; ++i) Step();
  input.Push(PointerEvent::FingerDown(2, {50, 50}));
  EXPECT_EQ(Step(), Log{}) << "masked by this run's button";
  EXPECT_TRUE(Mallow::MultiPlatformTouchUtils::isObjCovering);
}

TEST_F(TouchSystemTest, DoubleTapInsideTheWindowOnly) {
  struct Case {
    int framesBetweenDowns;
    bool doubleTap;
  };
  // The window sums the frame times after the first touch-down: 17 frames are 0.283 s, 18 are
  // 0.3 s, which closes it.
  for (const Case c : {Case{2, true}, Case{17, true}, Case{18, false}, Case{40, false}}) {
    Fingers();
    input.Push(PointerEvent::FingerDown(1, {300, 500}));
    EXPECT_EQ(Step(), (Log{"begin"}));
    input.Push(PointerEvent::FingerUp(1, {300, 500}));
    for (int i = 1; i < c.framesBetweenDowns; ++i) Step();
    input.Push(PointerEvent::FingerDown(1, {100, 800}));  // far away: distance plays no part
    const Log expected = c.doubleTap ? Log{"begin", "double"} : Log{"begin"};
    EXPECT_EQ(Step(), expected) << c.framesBetweenDowns;
    input.Push(PointerEvent::FingerUp(1, {100, 800}));
    for (int i = 0; i < 60; ++i) Step();  // let the window close
  }
}

TEST_F(TouchSystemTest, ATapExactlyAtTheEndOfTheWindowOpensTheNextOne) {
  // Frames of 0.15 s: two of them sum to exactly 0.3 s (0.15f + 0.15f == 0.3f), which closes
  // the window before that frame's touch-down is read, so that touch-down opens a new window.
  Fingers();
  input.Push(PointerEvent::FingerDown(1, {300, 500}));
  EXPECT_EQ(Step(0.15f), (Log{"begin"}));
  input.Push(PointerEvent::FingerUp(1, {300, 500}));
  Step(0.15f);
  EXPECT_TRUE(touch->isDoubleTapCheck) << "0.15 s in";
  input.Push(PointerEvent::FingerDown(1, {300, 500}));
  EXPECT_EQ(Step(0.15f), (Log{"begin"})) << "0.3 s after the first: too late";
  EXPECT_TRUE(touch->isDoubleTapCheck);
  EXPECT_EQ(touch->doubleTapCheckSec, 0.0f) << "a new window";
  input.Push(PointerEvent::FingerUp(1, {300, 500}));
  Step(0.1f);
  input.Push(PointerEvent::FingerDown(1, {300, 500}));
  EXPECT_EQ(Step(0.1f), (Log{"begin", "double"})) << "inside the window the second tap opened";
}

TEST_F(TouchSystemTest, AThirdQuickTapOpensANewWindow) {
  Fingers();
  for (int tap = 0; tap < 3; ++tap) {
    input.Push(PointerEvent::FingerDown(1, {300, 500}));
    const Log got = Step();
    EXPECT_EQ(got, tap == 1 ? (Log{"begin", "double"}) : (Log{"begin"})) << tap;
    input.Push(PointerEvent::FingerUp(1, {300, 500}));
    Step();
  }
  EXPECT_TRUE(touch->isDoubleTapCheck);
}

TEST_F(TouchSystemTest, LongTouchAfterHoldingStillPastTheLimitOnce) {
  // Frames of 0.39 s: two still frames are exactly 0.78 s, which is not yet past it.
  const float dt = 0.39f;
  Fingers();
  input.Push(PointerEvent::FingerDown(1, {300, 500}));
  EXPECT_EQ(Step(dt), (Log{"begin"}));
  EXPECT_EQ(Step(dt), (Log{"stay"}));
  EXPECT_EQ(Step(dt), (Log{"stay"}));
  EXPECT_EQ(Step(dt), (Log{"stay", "long"}));
  EXPECT_EQ(Step(dt), (Log{"stay"})) << "reported once per touch";
}

TEST_F(TouchSystemTest, PerFrameMovesAndTheLongTouch) {
  struct Case {
    float move;      // pixels in the one moving frame
    bool reported;   // a long touch after holding on
    int framesUntil; // frames of 0.2 s after the touch-down until it is reported
  };
  // A move above 3 px cancels; exactly 3 px neither cancels nor counts; below 3 px counts.
  for (const Case c : {Case{3.5f, false, 0}, Case{3.0f, true, 5}, Case{2.0f, true, 4}}) {
    Fingers();
    input.Push(PointerEvent::FingerDown(1, {300, 500}));
    Step(0.2f);
    input.Push(PointerEvent::FingerMove(1, {300 + c.move, 500}));
    int reportedAt = 0;
    for (int frame = 1; frame <= 8; ++frame) {
      const Log got = Step(0.2f);
      if (!got.empty() && got.back() == "long") reportedAt = frame;
    }
    EXPECT_EQ(reportedAt != 0, c.reported) << c.move;
    if (c.reported) {
      EXPECT_EQ(reportedAt, c.framesUntil) << c.move;
    }
    input.Push(PointerEvent::FingerUp(1, {300 + c.move, 500}));
    Step();
    Step();
  }
}

TEST_F(TouchSystemTest, ATouchThatBeginsOnAButtonIsInvisibleForItsWholeLife) {
  AddButton();
  for (const bool fingers : {true, false}) {
    input.SetTouchSupported(fingers);
    const auto down = fingers ? PointerEvent::FingerDown(1, {50, 50}) : PointerEvent::MouseDown(0, {50, 50});
    const auto move = fingers ? PointerEvent::FingerMove(1, {300, 500}) : PointerEvent::MouseMove({300, 500});
    const auto up = fingers ? PointerEvent::FingerUp(1, {300, 500}) : PointerEvent::MouseUp(0, {300, 500});
    input.Push(down);
    EXPECT_EQ(Step(), Log{}) << fingers;
    EXPECT_TRUE(Mallow::MultiPlatformTouchUtils::isObjCovering) << fingers;
    input.Push(move);  // off the button now: still masked
    EXPECT_EQ(Step(), Log{}) << fingers;
    input.Push(up);
    EXPECT_EQ(Step(), Log{}) << fingers;
    EXPECT_EQ(touch->info, Mallow::TouchInfo::None);
    Step();
    // The next touch, away from the UI, is seen again.
    input.Push(fingers ? PointerEvent::FingerDown(1, {300, 500}) : PointerEvent::MouseDown(0, {300, 500}));
    EXPECT_EQ(Step().front(), "begin") << fingers;
    input.Push(fingers ? PointerEvent::FingerUp(1, {300, 500}) : PointerEvent::MouseUp(0, {300, 500}));
    Step();
    for (int i = 0; i < 30; ++i) Step();
  }
}

TEST_F(TouchSystemTest, WithoutAnEventSystemTheQueryFailsWithTwoLinesAndPassesTheTouch) {
  std::vector<std::string> errors;
  engine::log::SetSink([&](engine::log::Level level, std::string_view m) {
    if (level == engine::log::Level::Error) errors.emplace_back(m);
  });
  loop.runtime().SetService<engine::EventSystem>(nullptr);  // the scene has no UI event system
  Mallow::MultiPlatformTouchUtils::isObjCovering = true;
  input.Push(PointerEvent::MouseDown(0, {50, 50}));
  EXPECT_EQ(Step(), (Log{"begin"}));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[0].ends_with("ERROR!!!")) << errors[0];
  EXPECT_NE(errors[0].find("IsPointerOverGameObject"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[1], "カバーオブジェクトを検知しない扱いでエラーハンドルします。");
  EXPECT_FALSE(Mallow::MultiPlatformTouchUtils::isObjCovering);
  EXPECT_EQ(Step(), (Log{"move"})) << "later phases do not ask again";
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(TouchSystemTest, NoTouchStillAdvancesTheWindowAndClearsThePinch) {
  Fingers();
  touch->isDoubleTapCheck = true;
  touch->doubleTapCheckSec = 0.25f;
  touch->PinchDelta = 5.0f;
  EXPECT_EQ(Step(0.1f), Log{});
  EXPECT_FALSE(touch->isDoubleTapCheck);
  EXPECT_EQ(touch->PinchDelta, 0.0f);
  touch->isEnabled = false;
  touch->isDoubleTapCheck = true;
  touch->PinchDelta = 5.0f;
  Step(1.0f);
  EXPECT_TRUE(touch->isDoubleTapCheck) << "a disabled system changes nothing";
  EXPECT_EQ(touch->PinchDelta, 5.0f);
  events().onEnableTounch(true);
  EXPECT_TRUE(touch->isEnabled);
}

TEST_F(TouchSystemTest, PinchOnlyWithExactlyTwoSettledFingers) {
  Fingers();
  input.Push(PointerEvent::FingerDown(1, {200, 500}));
  Step();
  input.Push(PointerEvent::FingerDown(2, {300, 500}));
  Step();
  EXPECT_EQ(touch->PinchDelta, 0.0f) << "the frame the second finger lands";
  input.Push(PointerEvent::FingerMove(2, {320, 500}));
  Step();
  EXPECT_FLOAT_EQ(touch->PinchDelta, 20.0f);
  input.Push(PointerEvent::FingerMove(1, {230, 500}));
  Step();
  EXPECT_FLOAT_EQ(touch->PinchDelta, -30.0f);
  Step();
  EXPECT_EQ(touch->PinchDelta, 0.0f) << "still fingers";
  input.Push(PointerEvent::FingerDown(3, {400, 100}));
  input.Push(PointerEvent::FingerMove(2, {400, 500}));
  Step();
  EXPECT_EQ(touch->PinchDelta, 0.0f) << "three fingers";
}

// The protected ray helpers, reached through a subclass as a derived touch system would.
struct RayTouch : Mallow::TouchSystem {
  using Mallow::TouchSystem::getHitInfo;
  using Mallow::TouchSystem::isHit;
};

TEST_F(TouchSystemTest, RaysFromTheMainCameraThroughAScreenPoint) {
  engine::PhysicsWorld world(loop.runtime());
  engine::Scene* scene = loop.scenes().CreateScene("World");
  engine::SceneObject* cam = scene->CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddBehaviour<engine::Camera>();  // at the origin, looking along +z
  engine::SceneObject* box = scene->CreateObject("Box");
  box->transform().SetPosition({0, 0, 10});
  box->AddBehaviour<engine::BoxCollider>();
  RayTouch rays;
  const engine::Vec3 centre(270, 480, 0);
  const auto [hit, object] = rays.getHitInfo(centre, 100.0f);
  EXPECT_TRUE(hit);
  EXPECT_EQ(object, box);
  engine::RaycastHit details;
  ASSERT_TRUE(rays.isHit(centre, details, 100.0f));
  EXPECT_NEAR(details.point.z, 9.5f, 1e-3f) << "the box's near face";
  EXPECT_FALSE(rays.getHitInfo(centre, 5.0f).first) << "beyond the distance";
  EXPECT_FALSE(rays.getHitInfo(engine::Vec3(10, 10, 0), 100.0f).first) << "a corner of the screen misses";
}

TEST_F(TouchSystemTest, EventsWithoutListenersAreNotRaised) {
  // A bus of its own, where only the touch-down has a listener.
  master.reset();
  Build<Mallow::TouchSystem>();
  int begins = 0;
  events().onOneTouchBegin += [&](const engine::Vec3&) { ++begins; };
  struct Count : Mallow::EventObserver {
    std::vector<std::string> names;
    void OnEventRaised(std::string_view name, std::span<const Mallow::TraceArg>) override { names.emplace_back(name); }
  } traced;
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(&traced);
  Fingers();
  input.Push(PointerEvent::FingerDown(1, {300, 500}));
  Step();
  Step();  // resting: onOneTouchStayed has no listener
  input.Push(PointerEvent::FingerUp(1, {300, 500}));
  Step();
  Mallow::EventTrace::Of(loop.runtime()).SetObserver(nullptr);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(traced.names, (std::vector<std::string>{"onOneTouchBegin"}));
}

}  // namespace

TEST_F(TouchSystemTest, FingersAndTheMouseBothKeepWorkingEachChosenPerGesture) {
  auto tap = [&](PointerEvent down, PointerEvent up) {
    input.Push(down);
    Log log = Step();
    input.Push(up);
    for (const std::string& e : Step()) log.push_back(e);
    for (int i = 0; i < 30; ++i) Step();  // past the double-tap window
    return log;
  };
  const Log tapped{"begin", "end"};
  // A desktop with a touch screen: a finger, then the mouse, then a finger again.
  EXPECT_EQ(tap(PointerEvent::FingerDown(7, {300, 500}), PointerEvent::FingerUp(7, {300, 500})), tapped);
  EXPECT_EQ(tap(PointerEvent::MouseDown(0, {300, 500}), PointerEvent::MouseUp(0, {300, 500})), tapped)
      << "a finger event does not switch the mouse off";
  EXPECT_EQ(touch->touchPos, engine::Vec3(300, 500, 0));
  EXPECT_EQ(tap(PointerEvent::FingerDown(7, {100, 600}), PointerEvent::FingerUp(7, {100, 600})), tapped);
  EXPECT_EQ(touch->touchPos, engine::Vec3(100, 600, 0));

  // A gesture keeps its source while the other one joins in: the mouse drag goes on, the
  // finger that landed during it is not read.
  input.Push(PointerEvent::MouseDown(0, {300, 500}));
  EXPECT_EQ(Step(), (Log{"begin"}));
  input.Push(PointerEvent::FingerDown(8, {50, 900}));
  input.Push(PointerEvent::MouseMove({320, 520}));
  EXPECT_EQ(Step(), (Log{"move"}));
  EXPECT_EQ(touch->touchPos, engine::Vec3(320, 520, 0));
  input.Push(PointerEvent::MouseUp(0, {320, 520}));
  EXPECT_EQ(Step(), (Log{"end"}));
  // The mouse is done: the finger still down is read from now on.
  EXPECT_EQ(Step(), (Log{"stay"}));
  EXPECT_EQ(touch->touchPos, engine::Vec3(50, 900, 0));
}
