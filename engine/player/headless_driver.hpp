// The headless driver: no window, a fixed 1/60 s per frame, so that a seeded run repeats frame
// for frame; it draws only the frame a screenshot asks for.
#pragma once

#include "engine/player/player.hpp"
#include "engine/player/run_settings.hpp"

namespace engine {

inline constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

// Runs `run.frames` frames (or until the game quits). Returns kRunOk, or kRunFailed when the
// screenshot could not be made (the message is logged).
int RunHeadless(Player& player, const RunSettings& run);

}  // namespace engine
