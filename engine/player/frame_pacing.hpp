// How the windowed loop keeps to its target frame rate: by the display's vsync where the
// display's rate (or a whole fraction of it) is the target, by its own timer otherwise.
#pragma once

namespace engine {

struct FramePacing {
  int swapInterval = 0;          // display refreshes per swap (0: no vsync)
  bool sleepToDeadline = false;  // the loop sleeps to its own deadline after the swap
};

// `vsync`: the window can swap in step with the display; `refreshHz`: the display's rate (0 when
// unknown); `targetFps`: the cap (0 or less: none). Vsync alone paces when the display, every
// `swapInterval` refreshes, runs at the target (within 5%: a 59 Hz display is a 60 Hz one):
// sleeping to a deadline of the loop's own as well would wait past a refresh whenever the two
// clocks' phases drift apart, and drop the frame. A display faster than the target is still
// capped: by a longer swap interval, or by the timer where no whole interval fits.
inline FramePacing ChoosePacing(bool vsync, int refreshHz, int targetFps) {
  if (!vsync) return {0, targetFps > 0};
  if (targetFps <= 0) return {1, false};
  if (refreshHz <= 0) return {1, true};
  // The longest interval that still swaps at least at the target's rate (within 5%).
  int interval = (refreshHz * 100 + targetFps * 5) / (targetFps * 100);
  if (interval < 1) interval = 1;
  const bool fastDisplay = refreshHz * 100 > targetFps * interval * 105;
  return {interval, fastDisplay};
}

// Watches the frames that vsync alone paces: a driver that accepts a swap interval but does not
// wait (some compositors, software GL) would leave the loop uncapped. A run of frames clearly
// shorter than the target's period hands pacing back to the timer for good.
class VsyncWatch {
 public:
  static constexpr int kFastRun = 30;  // half a second at 60 fps: no jitter lasts that long

  // `seconds`: the frame just paced; `period`: the target's. True once vsync is found not to wait.
  bool Observe(double seconds, double period) {
    if (!failed_) {
      fastRun_ = seconds < 0.9 * period ? fastRun_ + 1 : 0;
      failed_ = fastRun_ >= kFastRun;
    }
    return failed_;
  }
  bool failed() const { return failed_; }

 private:
  int fastRun_ = 0;
  bool failed_ = false;
};

}  // namespace engine
