// Haptics: turns each onVribrate into a call of the device's vibrator, with durations that
// depend on the device's API level (read anew at every call).
#pragma once

#include "game/frame/game_system.hpp"
#include "game/events/shared_types.hpp"

namespace Mallow {

class HapticsSystem : public AGameSystem {
 public:
  // Below this API level the pulses are shorter.
  static constexpr int kLongPulseApiLevel = 28;

  void SetupEvents() override;
  // Tiny: nothing at all. Light: one pulse of 10 ms (40 ms from API 28). Medium: 20 ms (60 ms).
  // Success: two pulses 50 ms apart, played once. Other values: only the API level is read.
  void Vibrate(HapticsType type);
};

}  // namespace Mallow
