// The windowed driver: SDL events in, frames at the measured frame time (at most 0.1 s), paced
// to the target frame rate; the window's close button or Escape ends the run.
#pragma once

#include "engine/player/player.hpp"
#include "engine/player/run_settings.hpp"

namespace engine {

// Runs `player` (opened windowed) until it is closed or `run.frames` ran. Returns kRunOk, or
// kRunFailed when the screenshot could not be written (the message is logged).
int RunWindowed(Player& player, const RunSettings& run);

}  // namespace engine
