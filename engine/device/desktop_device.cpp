// The desktop stand-in device: its Java classes, the vibrator's record and motor, gamepad rumble.
#include "engine/device/desktop_device.hpp"

#include <SDL.h>

#include <numeric>

#include "engine/core/log.hpp"
#include "engine/device/stand_in_object.hpp"
#include "engine/scene/frame_loop.hpp"

namespace engine::android {

namespace {
constexpr Uint16 kRumbleLow = 0x9000;
constexpr Uint16 kRumbleHigh = 0xC000;
// The device is one per process: it keeps the time of the run that is current.
double Now() {
  const Runtime* run = Runtime::CurrentOrNull();
  // Without a current run the clock reads 0, so a vibration started then is stamped with time 0.
  return run ? static_cast<double>(run->time().unscaledTime) : 0.0;
}
}  // namespace

DesktopDevice& DesktopDevice::Instance() {
  // Never destroyed: handles kept in statics may outlive any other object.
  static DesktopDevice* device = new DesktopDevice();
  return *device;
}

DesktopDevice::DesktopDevice() { Build(); }

// The lambdas capture this, which is sound because the single instance is never destroyed. Only
// the version and player classes can be found by name; the activity is reached through the
// player's field, and the vibrator through the activity's service call.
void DesktopDevice::Build() {
  auto record = [this](std::string_view access) { Record(access); };

  version_ = std::make_shared<StandInObject>("android.os.Build$VERSION", record);
  version_->SetField("SDK_INT", JavaType::Int, std::int32_t{apiLevel_});
  version_->SetField("RELEASE", JavaType::String, std::string("13"));

  auto vibrator = std::make_shared<StandInObject>("android.os.SystemVibrator", record);
  vibrator->AddMethod("vibrate", {JavaType::Long}, JavaType::Void, [this](const auto& a) { return Vibrate(a); });
  vibrator->AddMethod("vibrate", {JavaType::LongArray, JavaType::Int}, JavaType::Void,
                      [this](const auto& a) { return VibratePattern(a); });
  vibrator->AddMethod("cancel", {}, JavaType::Void, [this](const auto&) { return Cancel(); });
  vibrator->AddMethod("hasVibrator", {}, JavaType::Boolean, [](const auto&) { return JavaResult::Ok(true); });

  auto activity = std::make_shared<StandInObject>("android.app.Activity", record);
  activity->AddMethod("getSystemService", {JavaType::String}, JavaType::Object,
                      [vibrator](std::span<const JavaValue> a) {
                        // A String parameter also accepts a null reference, which arrives as an
                        // Object value, so the type has to be tested before reading.
                        const std::string* name = std::get_if<std::string>(&a[0]);
                        if (name && *name == "vibrator") return JavaResult::Ok(std::shared_ptr<JavaObject>(vibrator));
                        // As on a phone, an unknown service is null, not an error of the call.
                        log::Warning("desktop device: no system service '" + (name ? *name : std::string("null")) +
                                     "'; getSystemService returns null");
                        return JavaResult::Ok(std::shared_ptr<JavaObject>());
                      });

  auto player = std::make_shared<StandInObject>(kPlayerClass, record);
  player->SetField("currentActivity", JavaType::Object, std::shared_ptr<JavaObject>(activity));

  classes_ = {version_, player};
}

// The objects stay and only their state is renewed, which is why existing handles see the fresh
// device. The SDL state and any open gamepad are kept too.
void DesktopDevice::Reset() {
  StopPattern();
  apiLevel_ = kDefaultApiLevel;
  version_->SetField("SDK_INT", JavaType::Int, std::int32_t{apiLevel_});
  vibratorCalls_.Clear();
  bridgeLog_.Clear();
  pulses_.Clear();
  rumblesSent_ = 0;
}

void DesktopDevice::SetApiLevel(int level) {
  apiLevel_ = level;
  version_->SetField("SDK_INT", JavaType::Int, std::int32_t{level});
}

// The access is recorded before the search, so lookups that find nothing also appear in the log.
std::shared_ptr<JavaObject> DesktopDevice::FindClass(std::string_view name) {
  classNote_.assign("class ").append(name);
  Record(classNote_);
  for (const auto& c : classes_)
    if (c->className() == name) return c;
  return nullptr;
}

JavaResult DesktopDevice::Vibrate(std::span<const JavaValue> args) {
  // The unchecked get relies on Invoke having matched a long parameter exactly before calling
  // this.
  const std::int64_t ms = std::get<std::int64_t>(args[0]);
  vibratorCalls_.Add(VibratorCall{VibratorCall::Kind::Pulse, ms, {}, -1});
  StopPattern();  // a new vibration replaces the one running
  EmitPulse(Now(), ms);
  return JavaResult::Ok();
}

JavaResult DesktopDevice::VibratePattern(std::span<const JavaValue> args) {
  // A null array passes the signature match as an Object value, so get_if gives nullptr here and
  // the call reports a Java exception.
  const auto* pattern = std::get_if<std::vector<std::int64_t>>(&args[0]);
  const int repeat = std::get<std::int32_t>(args[1]);
  if (!pattern) return JavaResult::Threw("java.lang.NullPointerException: pattern is null");
  // For an empty pattern only -1 passes. Both refusals come before anything is recorded or
  // stopped, so a rejected call leaves a running pattern playing.
  if (repeat < -1 || repeat >= static_cast<int>(pattern->size()))
    return JavaResult::Threw("java.lang.ArrayIndexOutOfBoundsException: repeat " + std::to_string(repeat) +
                             " of a pattern of " + std::to_string(pattern->size()));
  vibratorCalls_.Add(VibratorCall{VibratorCall::Kind::Pattern, 0, *pattern, repeat});
  StopPattern();
  pattern_ = *pattern;
  repeat_ = repeat;
  // A repeated tail of zero length would never end: play it once.
  if (repeat_ >= 0 && std::accumulate(pattern_.begin() + repeat_, pattern_.end(), std::int64_t{0}) <= 0) repeat_ = -1;
  // An empty pattern must not start, because Tick reads pattern_[segment_] without a bounds check.
  playing_ = !pattern_.empty();
  segment_ = 0;
  segmentStart_ = Now();
  segmentPulsed_ = false;
  // Ticking at once lets a pattern whose first pause is 0 begin its pulse within this call instead
  // of at the next frame.
  Tick(segmentStart_);
  return JavaResult::Ok();
}

JavaResult DesktopDevice::Cancel() {
  vibratorCalls_.Add(VibratorCall{VibratorCall::Kind::Cancel, 0, {}, -1});
  StopPattern();
  // StopPattern only ends the schedule; a rumble already sent runs for its own duration, so it is
  // silenced here. Using gamepad_ directly avoids opening a pad just to stop it.
  if (gamepad_) SDL_GameControllerRumble(gamepad_, 0, 0, 0);
  return JavaResult::Ok();
}

void DesktopDevice::StopPattern() {
  playing_ = false;
  pattern_.clear();
}

void DesktopDevice::Tick(double now) {
  while (playing_) {
    const std::int64_t length = pattern_[segment_];
    // Even segments are pauses, odd ones pulses.
    if (segment_ % 2 == 1 && !segmentPulsed_ && length > 0) {
      EmitPulse(segmentStart_, length);
      // The flag keeps a pulse that spans several frames from being emitted again on each tick.
      segmentPulsed_ = true;
    }
    const double end = segmentStart_ + static_cast<double>(length) / 1000.0;
    if (now < end) return;
    // The next segment starts at the computed end rather than at now, so late frames do not add up
    // to drift.
    segmentStart_ = end;
    segmentPulsed_ = false;
    if (++segment_ == pattern_.size()) {
      if (repeat_ < 0) {
        StopPattern();
        return;
      }
      segment_ = static_cast<std::size_t>(repeat_);
    }
  }
}

void DesktopDevice::Install(FrameLoop& loop) {
  // SDL's controller support is opened (and a pad looked for) now, as the game starts, rather
  // than at the first vibration: that loads libraries and scans the devices, milliseconds that
  // would fall on the frame of the first figure swallowed.
  Gamepad();
  // The hook keeps this pointer, so the runtime must outlive the hook. Patterns are started with
  // the current run's clock, so the timing holds when that run is this loop's.
  const Time* clock = &loop.runtime().time();
  loop.AddHook(FrameStage::Input, [this, clock](float) { Tick(static_cast<double>(clock->unscaledTime)); });
}

void DesktopDevice::EmitPulse(double start, std::int64_t milliseconds) {
  pulses_.Add(Pulse{start, milliseconds});
  Rumble(milliseconds);
}

_SDL_GameController* DesktopDevice::Gamepad() {
  // Initialisation is tried once; after a failure every later call returns null without another
  // attempt or warning.
  if (!sdlTried_) {
    sdlTried_ = true;
    sdlReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!sdlReady_) log::Warning(std::string("desktop device: no gamepad support (") + SDL_GetError() + ")");
  }
  if (!sdlReady_) return nullptr;
  // An unplugged pad is closed first, so the search below can pick up a replacement.
  if (gamepad_ && !SDL_GameControllerGetAttached(gamepad_)) {
    SDL_GameControllerClose(gamepad_);
    gamepad_ = nullptr;
  }
  if (!gamepad_) {
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks() && !gamepad_; ++i)
      if (SDL_IsGameController(i)) gamepad_ = SDL_GameControllerOpen(i);
  }
  return gamepad_;
}

void DesktopDevice::Rumble(std::int64_t milliseconds) {
  SDL_GameController* pad = Gamepad();
  if (!pad || milliseconds <= 0) return;
  // SDL takes a 32-bit duration, so a longer one is capped instead of wrapping to a short rumble.
  const Uint32 ms = static_cast<Uint32>(std::min<std::int64_t>(milliseconds, 0xFFFFFFFF));
  if (SDL_GameControllerRumble(pad, kRumbleLow, kRumbleHigh, ms) == 0) ++rumblesSent_;
}

}  // namespace engine::android
