// The windowed driver's loop: events, a frame at the measured time, the picture, the swap, pacing.
#include "engine/player/windowed_driver.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/time.hpp"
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
    player.window()->Swap();

    // Vsync paces the swap to the display; this caps faster displays (and drivers without
    // vsync) at the target frame rate.
    if (clock.targetFrameRate > 0 && !run.uncapped) {
      const double period = 1.0 / clock.targetFrameRate;
      deadline += period;
      const double t = now();
      if (deadline > t) SDL_Delay(static_cast<Uint32>((deadline - t) * 1000.0));
      else if (t - deadline > period) deadline = t;  // fell behind: do not race to catch up
    }
    const double t = now();
    deltaTime = static_cast<float>(std::min(t - last, kMaxFrameTime));
    last = t;
  }
  ok = shot.AtEnd(player, frame) && ok;
  return ok ? kRunOk : kRunFailed;
}

}  // namespace engine
