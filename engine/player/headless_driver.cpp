// The headless driver's loop: fixed frame time, no window, a picture only when asked for.
#include "engine/player/headless_driver.hpp"

#include "engine/player/screenshot_plan.hpp"

namespace engine {

int RunHeadless(Player& player, const RunSettings& run) {
  ScreenshotPlan shot(run);
  int frame = 0;
  // Only the picture's frame is drawn: the rest of a headless run costs no GPU time.
  player.SetDrawFilter([&] { return shot.IsShotFrame(frame + 1); });
  bool ok = true;
  while ((run.frames == 0 || frame < run.frames) && !player.quitRequested()) {
    player.loop().Frame(kHeadlessFrameTime);
    ++frame;
    ok = shot.AfterFrame(player, frame) && ok;
  }
  ok = shot.AtEnd(player, frame) && ok;
  player.SetDrawFilter(nullptr);
  return ok ? kRunOk : kRunFailed;
}

}  // namespace engine
