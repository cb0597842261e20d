// HapticsSystem: the vibration of each haptics type by API level.
#include "game/services/haptics_system.hpp"

#include <cstdint>
#include <vector>

#include "engine/device/android_bridge.hpp"
#include "game/events/game_event.hpp"
#include "game/services/android_vibration.hpp"

namespace Mallow {

namespace {

// Answers haptics events with a single pulse or a pattern, after asking the platform for its API
// level to choose the durations.
int ApiLevel() {
  // The dollar sign is Java's binary name for a nested class, here VERSION inside Build.
  const engine::android::AndroidJavaClass version("android.os.Build$VERSION");
  return version.GetStatic<std::int32_t>("SDK_INT");
}

}  // namespace

void HapticsSystem::SetupEvents() {
  Subscribe(gameEvent->onVribrate, [this](HapticsType type) { Vibrate(type); });
}

void HapticsSystem::Vibrate(HapticsType type) {
  // Leaves before the API level is read, so Tiny makes no bridge call.
  if (type == HapticsType::Tiny) return;
  const bool longPulses = ApiLevel() >= kLongPulseApiLevel;
  switch (type) {
    case HapticsType::Light: AndroidVibration::Vibrate(std::int64_t{longPulses ? 40 : 10}); break;
    case HapticsType::Medium: AndroidVibration::Vibrate(std::int64_t{longPulses ? 60 : 20}); break;
    case HapticsType::Success: {
      const std::int64_t pulse = longPulses ? 60 : 20;
      // Entries alternate wait and pulse: from API 28 {0, 60, 50, 60} starts at once and lasts 170
      // ms.
      AndroidVibration::Vibrate(std::vector<std::int64_t>{0, pulse, 50, pulse}, -1);
      break;
    }
    default: break;
  }
}

}  // namespace Mallow
