// The headless driver's loop: fixed frame time, no window, a picture only when asked for.
#include "engine/player/headless_driver.hpp"

#include <SDL2/SDL.h>

#include "engine/player/screenshot_plan.hpp"

namespace engine {

int RunHeadless(Player& player, const RunSettings& run) {
  ScreenshotPlan shot(run);
  int frame = 0;
  // Only the picture's frame is drawn: the rest of a headless run costs no GPU time.
  player.SetDrawFilter([&] { return shot.IsShotFrame(frame + 1); });
  bool ok = true;
  const int last = run.frameTimes ? static_cast<int>(run.frameTimes->size()) : 0;
  while ((run.frames == 0 || frame < run.frames) && (!run.frameTimes || frame < last) && !player.quitRequested()) {
    // Events only come when a test pushes them (a headless run has no window): a pause among
    // them stops the frames, and so game time, until the resume.
    if (!player.PumpEvents()) break;
    if (player.runtime().paused()) {
      player.PausedTick();
      SDL_Delay(1);
      continue;
    }
    player.loop().Frame(run.frameTimes ? (*run.frameTimes)[static_cast<std::size_t>(frame)] : kHeadlessFrameTime);
    ++frame;
    ok = shot.AfterFrame(player, frame) && ok;
  }
  ok = shot.AtEnd(player, frame) && ok;
  player.SetDrawFilter(nullptr);
  return ok ? kRunOk : kRunFailed;
}

}  // namespace engine
