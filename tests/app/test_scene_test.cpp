// The first scene's panel through the whole input path: a scripted tap on the button, read by
// the input, handled by the event system, counted in the label.
#include <gtest/gtest.h>

#include "app/test_scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/text.hpp"

namespace {

using namespace sinkhole_app;

using engine::PointerEvent;

TEST(TestSceneTest, TappingTheButtonCountsInTheLabel) {
  struct Case {
    const char* name;
    PointerEvent::Device device;
    bool onButton;
    int expectedTaps;
  };
  const Case cases[] = {
      {"finger on the button", PointerEvent::Device::Finger, true, 2},
      {"mouse on the button", PointerEvent::Device::Mouse, true, 2},
      {"finger beside it", PointerEvent::Device::Finger, false, 0},
  };
  for (const Case& c : cases) {
    const TestSceneProbes probes = ProbeTestScene(540, 960);
    engine::FrameLoop loop;
    engine::Input input(loop.runtime());
    engine::EventSystem events(loop.runtime());
    input.Install(loop);
    events.Install(loop);
    engine::ScriptedInput script;
    script.Attach(input);
    TapCounter* counter = BuildTestScene(loop.runtime());
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->label->text, "Tap the button");

    const engine::Vec2 at = c.onButton ? probes.buttonCenter : probes.ground;
    script.Tap(2, at, c.device);
    script.Tap(6, at, c.device);
    loop.RunFrames(10);
    EXPECT_EQ(counter->taps, c.expectedTaps) << c.name;
    EXPECT_EQ(counter->label->text, TapLabel(c.expectedTaps)) << c.name;
  }
}

TEST(TestSceneTest, ProbesLieOnTheScreenWhereTheSceneSaysTheyAre) {
  const TestSceneProbes p = ProbeTestScene(540, 960);
  for (const engine::Vec2& v : {p.buttonCenter, p.ground, p.boxTop, p.boxFront}) {
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LT(v.x, 540.0f);
    EXPECT_GT(v.y, 0.0f);
    EXPECT_LT(v.y, 960.0f);
  }
  EXPECT_GT(p.boxTop.y, p.boxFront.y);     // the top is seen above the front
  EXPECT_GT(p.ground.y, p.buttonCenter.y);  // the open ground is above the panel
  EXPECT_NEAR(p.buttonCenter.x, 270.0f, 0.5f);
}

}  // namespace
