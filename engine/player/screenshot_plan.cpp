// The screenshot of a run: the asked-for frame, or the last one.
#include "engine/player/screenshot_plan.hpp"

#include "engine/core/log.hpp"

namespace engine {

// Settles the wanted frame number at construction and attempts the picture at most once through
// the frame calls. AfterFrame takes it when the number is known, and AtEnd covers the rest.
ScreenshotPlan::ScreenshotPlan(const RunSettings& run) : path_(run.screenshotPath) {
  frame_ = run.screenshotFrame > 0 ? run.screenshotFrame : run.frames;
}

bool ScreenshotPlan::Write(Player& player) {
  // Set before the attempt, so AtEnd does not retry a failed write.
  written_ = true;
  std::string error;
  if (!player.WriteScreenshot(path_, &error)) {
    log::Error("screenshot: " + error);
    return false;
  }
  log::Info("screenshot: wrote " + path_);
  return true;
}

bool ScreenshotPlan::AfterFrame(Player& player, int frame) {
  if (!IsShotFrame(frame)) return true;
  return Write(player);
}

bool ScreenshotPlan::AtEnd(Player& player, int framesRun) {
  if (!wanted() || written_) return true;
  // Zero means a run of open length, where any final frame will do.
  if (frame_ > 0 && frame_ != framesRun) {
    log::Error("screenshot: the run ended at frame " + std::to_string(framesRun) + ", before frame " +
               std::to_string(frame_));
    return false;
  }
  player.Draw();
  return Write(player);
}

}  // namespace engine
