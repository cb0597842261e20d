// The desktop stand-in for an Android phone behind the bridge: the classes the game reaches
// ("android.os.Build$VERSION" with its API level, the player class with the current activity,
// the activity's "vibrator" service), a record of the latest bridge accesses and vibrator calls
// (bounded, so a long run does not grow), and a motor: vibrations become pulses, timed by the engine clock, forwarded to a connected gamepad's
// rumble through SDL when there is one.
//
// There is one device per process, as on a phone, so handles kept in statics stay valid; tests
// call Reset() to start from a fresh device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounded_history.hpp"
#include "engine/device/android_bridge.hpp"

struct _SDL_GameController;

namespace engine {
class FrameLoop;
}

namespace engine::android {

class StandInObject;

class DesktopDevice : public JavaRuntime {
 public:
  static constexpr int kDefaultApiLevel = 33;

  static DesktopDevice& Instance();

  // A fresh device: default API level, records cleared, no vibration running. Handles to the
  // old objects keep working and reach the fresh device.
  void Reset();

  // "SDK_INT" of "android.os.Build$VERSION".
  void SetApiLevel(int level);
  int apiLevel() const { return apiLevel_; }

  struct VibratorCall {
    enum class Kind { Pulse, Pattern, Cancel };
    Kind kind;
    std::int64_t milliseconds = 0;       // Pulse
    std::vector<std::int64_t> pattern;   // Pattern: off, on, off, on... in ms
    int repeat = -1;                     // Pattern: index to repeat from, -1 for once
  };
  // The records below keep the latest BoundedHistory<>::kDefaultLimit entries each, oldest
  // first; Reset() clears them.

  // The accepted "vibrate" and "cancel" calls, in order.
  const std::vector<VibratorCall>& vibratorCalls() const { return vibratorCalls_.items(); }

  // The bridge accesses, in order: "class android.os.Build$VERSION", "get X.SDK_INT",
  // "call android.os.SystemVibrator.vibrate(long)".
  const std::vector<std::string>& bridgeLog() const { return bridgeLog_.items(); }

  // What the motor played: each pulse's start (engine clock) and length.
  struct Pulse {
    double start;
    std::int64_t milliseconds;
  };
  const std::vector<Pulse>& pulses() const { return pulses_.items(); }
  // Pulses a gamepad accepted as rumble.
  int rumblesSent() const { return rumblesSent_; }

  // Plays the pattern pulses whose time has come; `now` is the engine clock in seconds.
  void Tick(double now);
  // Ticks at `loop`'s Input stage with the engine clock.
  void Install(FrameLoop& loop);

  std::shared_ptr<JavaObject> FindClass(std::string_view name) override;

 private:
  DesktopDevice();
  void Build();
  // Each record's string gets room for a usual record, so that the slot it leaves for reuse
  // takes any later record without growing: once the log has filled, recording allocates nothing.
  void Record(std::string_view access) {
    bridgeLog_.AddFrom(access);
    if (std::string& added = bridgeLog_.latest(); added.capacity() < kRecordRoom) added.reserve(kRecordRoom);
  }
  static constexpr std::size_t kRecordRoom = 96;
  JavaResult Vibrate(std::span<const JavaValue> args);
  JavaResult VibratePattern(std::span<const JavaValue> args);
  JavaResult Cancel();
  void StopPattern();
  void EmitPulse(double start, std::int64_t milliseconds);
  void Rumble(std::int64_t milliseconds);
  _SDL_GameController* Gamepad();

  int apiLevel_ = kDefaultApiLevel;
  std::vector<std::shared_ptr<StandInObject>> classes_;
  std::shared_ptr<StandInObject> version_;
  BoundedHistory<VibratorCall> vibratorCalls_;
  BoundedHistory<std::string> bridgeLog_;
  std::string classNote_;  // FindClass's record, its storage kept
  BoundedHistory<Pulse> pulses_;
  int rumblesSent_ = 0;

  // The pattern being played.
  std::vector<std::int64_t> pattern_;
  int repeat_ = -1;
  std::size_t segment_ = 0;
  double segmentStart_ = 0.0;
  bool segmentPulsed_ = false;
  bool playing_ = false;

  bool sdlTried_ = false;
  bool sdlReady_ = false;
  _SDL_GameController* gamepad_ = nullptr;
};

}  // namespace engine::android
