// How long a driver runs and which frame it photographs.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct RunSettings {
  int frames = 0;               // 0: until the window closes (windowed) or the game quits
  std::string screenshotPath;   // empty: no picture
  int screenshotFrame = 0;      // 1-based; 0: the last frame
  // A replay's frame times, one per frame: the run plays that many frames at these times
  // instead of the driver's own (fixed or measured). Null: the driver's own, as long as it runs.
  const std::vector<float>* frameTimes = nullptr;
  bool uncapped = false;        // windowed: no cap at the target frame rate (to measure)
};

// Exit codes of a run.
inline constexpr int kRunOk = 0;
inline constexpr int kRunFailed = 1;

}  // namespace engine
