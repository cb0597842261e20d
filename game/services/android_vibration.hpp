// The device's vibrator, reached through the engine's Android bridge: one pulse, a pattern, or
// cancel. The three handles (the player class, its current activity, the activity's "vibrator"
// service) are made on the first call and kept for the rest of the process.
#pragma once

#include <cstdint>
#include <vector>

namespace Mallow {

class AndroidVibration {
 public:
  AndroidVibration() = delete;

  // "vibrate" with one duration: a single pulse of `milliseconds`.
  static void Vibrate(std::int64_t milliseconds);
  // "vibrate" with a pattern (off, on, off, on... in ms) and the index to repeat from; -1 plays
  // it once.
  static void Vibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat);
  // "cancel".
  static void Cancel();

  // Whether the handles exist yet; Reset drops them, as at process start (tests).
  static bool initialized();
  static void Reset();
};

}  // namespace Mallow
