// AndroidVibration: the bridge calls of the vibrator service.
#include "game/services/android_vibration.hpp"

#include <memory>
#include <string>

#include "engine/device/android_bridge.hpp"

namespace Mallow {

namespace {

// Sends pulses, patterns and cancels to Android's vibrator service through one shared set of
// handles. Whichever call comes first, a cancel included, builds the set, and later calls reuse
// it. Reset empties the slot, so the next call looks everything up again.
struct Handles {
  engine::android::AndroidJavaClass playerClass{engine::android::kPlayerClass};
  engine::android::AndroidJavaObject currentActivity =
      playerClass.GetStatic<engine::android::AndroidJavaObject>("currentActivity");
  // Each handle is obtained from the one declared above it, and members initialise in declaration
  // order, so these must not be reordered.
  engine::android::AndroidJavaObject vibrator =
      currentActivity.Call<engine::android::AndroidJavaObject>("getSystemService", std::string("vibrator"));
};

std::unique_ptr<Handles>& Slot() {
  static std::unique_ptr<Handles> handles;
  return handles;
}

const engine::android::AndroidJavaObject& Vibrator() {
  std::unique_ptr<Handles>& h = Slot();
  if (!h) h = std::make_unique<Handles>();
  return h->vibrator;
}

}  // namespace

void AndroidVibration::Vibrate(std::int64_t milliseconds) { Vibrator().Call("vibrate", milliseconds); }

void AndroidVibration::Vibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat) {
  Vibrator().Call("vibrate", pattern, repeat);
}

void AndroidVibration::Cancel() { Vibrator().Call("cancel"); }

// Looks at the slot directly, since going through Vibrator() would create the handles.
bool AndroidVibration::initialized() { return Slot() != nullptr; }
void AndroidVibration::Reset() { Slot().reset(); }

}  // namespace Mallow
