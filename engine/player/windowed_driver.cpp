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

// Handles the window's own events and hands the rest to the input; false when the run should end.
bool PumpEvents(Player& player) {
  bool keepRunning = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) keepRunning = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepRunning = false;
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) player.UpdateSize();
        else player.input().HandleEvent(e);
        break;
      default:
        player.input().HandleEvent(e);
    }
  }
  return keepRunning;
}

}  // namespace

int RunWindowed(Player& player, const RunSettings& run) {
  ScreenshotPlan shot(run);
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond; };
  double last = now();
  double deadline = last;
  float deltaTime = 1.0f / static_cast<float>(std::max(Time::targetFrameRate, 1));
  int frame = 0;
  bool ok = true;
  while ((run.frames == 0 || frame < run.frames) && !player.quitRequested()) {
    if (!PumpEvents(player)) break;
    player.loop().Frame(deltaTime);
    ++frame;
    ok = shot.AfterFrame(player, frame) && ok;  // before the swap: the back buffer holds it
    player.window()->Swap();

    // Vsync paces the swap to the display; this caps faster displays (and drivers without
    // vsync) at the target frame rate.
    if (Time::targetFrameRate > 0) {
      const double period = 1.0 / Time::targetFrameRate;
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
