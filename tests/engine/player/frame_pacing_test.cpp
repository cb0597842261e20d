// The windowed loop's pacing: vsync alone where the display (every few refreshes) runs at the
// target, the loop's timer where it runs faster, has no vsync or does not wait for it.
#include "engine/player/frame_pacing.hpp"

#include <gtest/gtest.h>

namespace {

using engine::ChoosePacing;
using engine::FramePacing;
using engine::VsyncWatch;

TEST(FramePacing, VsyncAlonePacesWhereTheDisplayMatchesTheTargetAndTheTimerCapsTheRest) {
  struct Case {
    bool vsync;
    int refreshHz, targetFps;
    int interval;
    bool sleeps;
  };
  const Case cases[] = {
      {true, 60, 60, 1, false},   // the common phone and desktop: the swap paces, no second wait
      {true, 59, 60, 1, false},   // a 59.94 Hz display reported as 59
      {true, 120, 60, 2, false},  // every second refresh
      {true, 240, 60, 4, false},
      {true, 144, 60, 2, true},   // 72 Hz at best: still capped by the timer
      {true, 75, 60, 1, true},
      {true, 30, 60, 1, false},   // a slow display cannot be made faster
      {true, 0, 60, 1, true},     // rate unknown: the timer caps
      {true, 60, 0, 1, false},    // no target: vsync only
      {false, 60, 60, 0, true},   // no vsync: the timer caps
      {false, 60, 0, 0, false},
  };
  for (const Case& c : cases) {
    const FramePacing p = ChoosePacing(c.vsync, c.refreshHz, c.targetFps);
    EXPECT_EQ(p.swapInterval, c.interval) << c.vsync << " " << c.refreshHz << " Hz, target " << c.targetFps;
    EXPECT_EQ(p.sleepToDeadline, c.sleeps) << c.vsync << " " << c.refreshHz << " Hz, target " << c.targetFps;
  }
}

TEST(FramePacing, VsyncThatDoesNotWaitIsFoundByARunOfShortFrames) {
  const double period = 1.0 / 60.0;
  // Real vsync at 60 Hz with jitter: a late frame, then a quick one, never for long.
  VsyncWatch real;
  for (int i = 0; i < 600; ++i) EXPECT_FALSE(real.Observe(i % 7 == 0 ? 0.5 * period : period, period)) << i;
  // A swap that returns at once: frames at 200 fps.
  VsyncWatch broken;
  for (int i = 1; i < VsyncWatch::kFastRun; ++i) EXPECT_FALSE(broken.Observe(0.005, period)) << i;
  EXPECT_TRUE(broken.Observe(0.005, period));
  EXPECT_TRUE(broken.Observe(period, period)) << "the timer keeps the pacing once vsync failed";
}

}  // namespace
