// Which frame of a run becomes the screenshot, and writing it once that frame is drawn.
#pragma once

#include "engine/player/player.hpp"
#include "engine/player/run_settings.hpp"

namespace engine {

class ScreenshotPlan {
 public:
  explicit ScreenshotPlan(const RunSettings& run);

  bool wanted() const { return !path_.empty(); }
  // Whether frame `frame` (1-based) is the picture, when the frame count is known up front.
  bool IsShotFrame(int frame) const { return wanted() && !written_ && frame == frame_; }
  // After frame `frame` ran and drew: writes the picture when it is that frame. False (logged)
  // when writing failed.
  bool AfterFrame(Player& player, int frame);
  // At the end of the run: a picture of the last frame that is still due is drawn again and
  // written; one asked for a frame the run never reached is an error. False (logged) on failure.
  bool AtEnd(Player& player, int framesRun);

 private:
  bool Write(Player& player);

  std::string path_;
  int frame_ = 0;      // 0: the last frame, whenever that is
  bool written_ = false;
};

}  // namespace engine
