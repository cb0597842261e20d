// The Android bridge against the desktop stand-in device: the API level, the vibrator's record,
// pattern timing, gamepad rumble through SDL, bounded records that cost a steady call no
// allocation, and clear errors for what does not exist.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/device/android_bridge.hpp"
#include "engine/device/desktop_device.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/frame_loop.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/log_lines.hpp"

using namespace engine;
using namespace engine::android;
using Kind = DesktopDevice::VibratorCall::Kind;

namespace {

// The vibrator service, reached the way game code reaches it.
AndroidJavaObject Vibrator() {
  AndroidJavaClass player(kPlayerClass);
  AndroidJavaObject activity = player.GetStatic<AndroidJavaObject>("currentActivity");
  return activity.Call<AndroidJavaObject>("getSystemService", std::string("vibrator"));
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { device.Reset(); }
  DesktopDevice& device = DesktopDevice::Instance();
};

TEST_F(DeviceTest, RecordsVibrateWith40AtApiLevel28) {
  sinkhole::test::LogLines log;
  device.SetApiLevel(28);
  EXPECT_EQ(AndroidJavaClass("android.os.Build$VERSION").GetStatic<std::int32_t>("SDK_INT"), 28);
  AndroidJavaObject vibrator = Vibrator();
  ASSERT_FALSE(vibrator.IsNull());
  EXPECT_EQ(vibrator.className(), "android.os.SystemVibrator");
  vibrator.Call("vibrate", std::int64_t{40});

  ASSERT_EQ(device.vibratorCalls().size(), 1u);
  EXPECT_EQ(device.vibratorCalls()[0].kind, Kind::Pulse);
  EXPECT_EQ(device.vibratorCalls()[0].milliseconds, 40);
  ASSERT_EQ(device.pulses().size(), 1u);
  EXPECT_EQ(device.pulses()[0].milliseconds, 40);
  EXPECT_EQ(log.errors(), 0);
  EXPECT_EQ(device.bridgeLog(), (std::vector<std::string>{
                                    "class android.os.Build$VERSION",
                                    "get android.os.Build$VERSION.SDK_INT",
                                    std::string("class ") + kPlayerClass,
                                    std::string("get ") + kPlayerClass + ".currentActivity",
                                    "call android.app.Activity.getSystemService(java.lang.String)",
                                    "call android.os.SystemVibrator.vibrate(long)",
                                }));
}

TEST_F(DeviceTest, ApiLevelIsSettableAndResetRestoresTheDefault) {
  AndroidJavaClass version("android.os.Build$VERSION");  // a handle kept across changes
  for (int level : {26, 27, 28, 34}) {
    device.SetApiLevel(level);
    EXPECT_EQ(version.GetStatic<std::int32_t>("SDK_INT"), level);
  }
  device.Reset();
  EXPECT_EQ(version.GetStatic<std::int32_t>("SDK_INT"), DesktopDevice::kDefaultApiLevel);
  EXPECT_EQ(device.bridgeLog().size(), 1u);  // cleared by the reset, then one read
}

TEST_F(DeviceTest, PatternsPlayTheirPulsesOnTheEngineClockAndCancelStopsThem) {
  FrameLoop loop;
  device.Install(loop);
  loop.RunFrames(6);
  const double t0 = Runtime::Current().time().unscaledTime;
  AndroidJavaObject vibrator = Vibrator();
  vibrator.Call("vibrate", std::vector<std::int64_t>{0, 60, 50, 60}, std::int32_t{-1});
  ASSERT_EQ(device.pulses().size(), 1u);  // no initial pause: the first pulse at once
  EXPECT_DOUBLE_EQ(device.pulses()[0].start, t0);
  loop.RunFrames(6);  // 0.1 s: the pause is not over
  EXPECT_EQ(device.pulses().size(), 1u);
  loop.RunFrames(30);
  ASSERT_EQ(device.pulses().size(), 2u);
  EXPECT_NEAR(device.pulses()[1].start, t0 + 0.110, 1e-6);
  EXPECT_EQ(device.pulses()[1].milliseconds, 60);
  ASSERT_EQ(device.vibratorCalls().size(), 1u);
  EXPECT_EQ(device.vibratorCalls()[0].kind, Kind::Pattern);
  EXPECT_EQ(device.vibratorCalls()[0].pattern, (std::vector<std::int64_t>{0, 60, 50, 60}));
  EXPECT_EQ(device.vibratorCalls()[0].repeat, -1);

  // Repeating from index 2: pause 50, pulse 60, for ever, until cancelled.
  vibrator.Call("vibrate", std::vector<std::int64_t>{0, 60, 50, 60}, std::int32_t{2});
  loop.RunFrames(60);  // 1 s: pulses at 0, 0.11, 0.22, ... 0.99
  EXPECT_EQ(device.pulses().size(), 2u + 10u);
  vibrator.Call("cancel");
  loop.RunFrames(60);
  EXPECT_EQ(device.pulses().size(), 12u);
  EXPECT_EQ(device.vibratorCalls().back().kind, Kind::Cancel);
}

TEST_F(DeviceTest, UnknownClassesFieldsAndMethodsAreClearErrorsNeverCrashes) {
  sinkhole::test::LogLines log;
  AndroidJavaClass missing("com.example.Nothing");
  EXPECT_TRUE(missing.IsNull());
  EXPECT_EQ(missing.GetStatic<std::int32_t>("X"), 0);                  // on a null handle
  AndroidJavaClass version("android.os.Build$VERSION");
  EXPECT_EQ(version.GetStatic<std::int32_t>("SDK_LEVEL"), 0);           // no such field
  EXPECT_EQ(version.GetStatic<std::int64_t>("SDK_INT"), 0);             // the field is an int
  AndroidJavaObject vibrator = Vibrator();
  vibrator.Call("vibrate", 40);                                         // an int: no vibrate(int)
  vibrator.Call("vibrate", std::vector<std::int64_t>{0, 20}, std::int32_t{2});  // repeat past the end
  EXPECT_FALSE(vibrator.Call<bool>("vibrate", std::int64_t{10}));       // vibrate returns void
  AndroidJavaObject().Call("vibrate", std::int64_t{10});                // null object
  EXPECT_EQ(log.errors(), 8);
  EXPECT_EQ(log.Containing("no method void vibrate(int)"), 1);
  EXPECT_EQ(log.Containing("ArrayIndexOutOfBoundsException"), 1);
  EXPECT_TRUE(device.vibratorCalls().empty());

  AndroidJavaClass player(kPlayerClass);
  EXPECT_TRUE(player.GetStatic<AndroidJavaObject>("currentActivity")
                  .Call<AndroidJavaObject>("getSystemService", std::string("sensor"))
                  .IsNull());                                           // null, as on a phone
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
}

TEST_F(DeviceTest, RecordsOfALongRunStayBoundedAndKeepTheLatestCalls) {
  const std::size_t limit = engine::BoundedHistory<std::string>::kDefaultLimit;
  AndroidJavaObject vibrator = Vibrator();
  const int calls = static_cast<int>(limit) * 5 + 7;
  for (int i = 1; i <= calls; ++i) vibrator.Call("vibrate", std::int64_t{i});

  for (std::size_t size : {device.vibratorCalls().size(), device.pulses().size(), device.bridgeLog().size()}) {
    EXPECT_LE(size, limit);
    EXPECT_GE(size, limit / 2);
  }
  // The newest calls are kept, in order, with nothing missing between them.
  const auto& kept = device.vibratorCalls();
  EXPECT_EQ(kept.back().milliseconds, calls);
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i].milliseconds, kept[i - 1].milliseconds + 1);
  EXPECT_EQ(device.pulses().back().milliseconds, calls);
  EXPECT_EQ(device.bridgeLog().back(), "call android.os.SystemVibrator.vibrate(long)");

  // Once the records have filled, a vibration as the game makes one (the level read, then the
  // call) allocates nothing of ours: the attack phase makes one per fighter that falls.
  auto vibrate = [&] {
    if (AndroidJavaClass("android.os.Build$VERSION").GetStatic<std::int32_t>("SDK_INT") > 0)
      vibrator.Call("vibrate", std::int64_t{40});
  };
  vibrate();  // the first read of the level makes its note
  const std::size_t before = sinkhole::test::OwnAllocationCount();
  for (std::size_t i = 0; i < limit; ++i) vibrate();
  EXPECT_EQ(sinkhole::test::OwnAllocationCount() - before, 0u);
  EXPECT_EQ(device.bridgeLog().back(), "call android.os.SystemVibrator.vibrate(long)");
  EXPECT_EQ(device.bridgeLog()[device.bridgeLog().size() - 2], "get android.os.Build$VERSION.SDK_INT");

  device.Reset();
  EXPECT_TRUE(device.vibratorCalls().empty());
  EXPECT_TRUE(device.pulses().empty());
}

struct FakeRuntime : JavaRuntime {
  std::vector<std::string> asked;
  std::shared_ptr<JavaObject> FindClass(std::string_view name) override {
    asked.emplace_back(name);
    return nullptr;
  }
};

TEST_F(DeviceTest, TheBridgeTalksToTheRuntimeItIsGiven) {
  sinkhole::test::LogLines log;
  FakeRuntime fake;
  SetJavaRuntime(&fake);
  EXPECT_TRUE(AndroidJavaClass("android.os.Build$VERSION").IsNull());
  SetJavaRuntime(nullptr);
  EXPECT_FALSE(AndroidJavaClass("android.os.Build$VERSION").IsNull());
  EXPECT_EQ(fake.asked, (std::vector<std::string>{"android.os.Build$VERSION"}));
}

// A virtual gamepad whose rumble motor records what it is told.
struct VirtualPad {
  static inline std::vector<std::pair<Uint16, Uint16>> rumbles;
  int index = -1;
  VirtualPad() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.Rumble = [](void*, Uint16 low, Uint16 high) {
      rumbles.emplace_back(low, high);
      return 0;
    };
    index = SDL_JoystickAttachVirtualEx(&desc);
  }
  ~VirtualPad() {
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
};

TEST_F(DeviceTest, InstallingOpensGamepadSupportBeforeAnyVibration) {
  // Opening SDL's controller support takes milliseconds: it is paid as the game starts, not in
  // the frame of the first vibration.
  FrameLoop loop;
  device.Install(loop);
  EXPECT_TRUE(device.vibratorCalls().empty());
  EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

TEST_F(DeviceTest, PulsesRumbleAConnectedGamepadThroughSdl) {
  AndroidJavaObject vibrator = Vibrator();
  {
    VirtualPad pad;
    ASSERT_GE(pad.index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(pad.index));
    VirtualPad::rumbles.clear();
    vibrator.Call("vibrate", std::int64_t{40});
    EXPECT_EQ(device.rumblesSent(), 1);
    ASSERT_FALSE(VirtualPad::rumbles.empty());
    EXPECT_GT(VirtualPad::rumbles.back().first, 0);
    EXPECT_GT(VirtualPad::rumbles.back().second, 0);
  }
  // Unplugged: pulses go on without a gamepad.
  vibrator.Call("vibrate", std::int64_t{60});
  EXPECT_EQ(device.rumblesSent(), 1);
  EXPECT_EQ(device.pulses().size(), 2u);
}

}  // namespace
