// The windowed driver's loop: events, a frame at the measured time, the picture, the swap, pacing.
#include "engine/player/windowed_driver.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/player/frame_pacing.hpp"
#include "engine/player/gl_window.hpp"
#include "engine/player/screenshot_plan.hpp"

namespace engine {

namespace {

constexpr double kMaxFrameTime = 0.1;  // a stall (a dragged window, a debugger) is not a leap

}  // namespace

int RunWindowed(Player& player, const RunSettings& run) {
  ScreenshotPlan shot(run);
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond; };
  double last = now();
  double deadline = last;
  const Time& clock = player.runtime().time();
  float deltaTime = 1.0f / static_cast<float>(std::max(clock.targetFrameRate, 1));
  int frame = 0;
  bool ok = true;
  GlWindow& window = *player.window();
  int swapInterval = window.vsync() ? 1 : 0;  // as the window was made
  VsyncWatch vsyncWatch;
  const int lastFrame = run.frameTimes ? static_cast<int>(run.frameTimes->size()) : 0;
  while ((run.frames == 0 || frame < run.frames) && (!run.frameTimes || frame < lastFrame) && !player.quitRequested()) {
    if (!player.PumpEvents()) break;
    if (player.runtime().paused()) {
      // Minimised or in the background: no frame, no drawing; the time spent here is no
      // frame's time.
      player.PausedTick();
      SDL_WaitEventTimeout(nullptr, 100);
      last = deadline = now();
      continue;
    }
    // A replay plays each frame at its recorded time; the pacing below still follows the clock.
    if (run.frameTimes) deltaTime = (*run.frameTimes)[static_cast<std::size_t>(frame)];
    player.loop().Frame(deltaTime);
    ++frame;
    ok = shot.AfterFrame(player, frame) && ok;  // before the swap: the back buffer holds it

    // The game may change its target at any frame, and the window may move to another display.
    FramePacing pacing;
    if (!run.uncapped) {
      pacing = ChoosePacing(window.vsync(), window.refreshRate(), clock.targetFrameRate);
      if (pacing.swapInterval != swapInterval && pacing.swapInterval > 0) {
        if (window.SetSwapInterval(pacing.swapInterval)) swapInterval = pacing.swapInterval;
        else if (swapInterval != 1 && window.SetSwapInterval(1)) swapInterval = 1;
      }
      // Refused, or found not to wait: the timer caps.
      if (pacing.swapInterval != swapInterval || vsyncWatch.failed()) pacing.sleepToDeadline = clock.targetFrameRate > 0;
    }
    window.Swap();

    if (pacing.sleepToDeadline) {
      const double period = 1.0 / clock.targetFrameRate;
      deadline += period;
      const double t = now();
      if (deadline > t) SDL_Delay(static_cast<Uint32>((deadline - t) * 1000.0));
      else if (t - deadline > period) deadline = t;  // fell behind: do not race to catch up
    } else {
      deadline = now();  // paced by the display (or not at all): a timer taking over starts here
    }
    const double t = now();
    if (!pacing.sleepToDeadline && !run.uncapped && clock.targetFrameRate > 0)
      vsyncWatch.Observe(t - last, 1.0 / clock.targetFrameRate);
    deltaTime = static_cast<float>(std::min(t - last, kMaxFrameTime));
    last = t;
  }
  ok = shot.AtEnd(player, frame) && ok;
  return ok ? kRunOk : kRunFailed;
}

}  // namespace engine
