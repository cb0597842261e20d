// HapticsSystem through the device bridge: the call of each haptics type by API level, the
// handles made on the first vibration, and no bridge access at all for Tiny.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/device/desktop_device.hpp"
#include "game/services/android_vibration.hpp"
#include "game/services/haptics_system.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/stage_fixture.hpp"

namespace {

using engine::android::DesktopDevice;
using Call = DesktopDevice::VibratorCall;
using Mallow::HapticsType;

// The device is one static instance that outlives each fixture, so it is reset on both sides of a
// test: before the system is built, so no earlier record counts here, and at destruction, so the
// next user starts with empty records. Tests raise onVribrate and then read what reached the
// device.
class HapticsTest : public sinkhole::test::StageFixture {
 protected:
  HapticsTest() {
    device().Reset();
    Build<Mallow::HapticsSystem>();
  }
  ~HapticsTest() override { device().Reset(); }
  static DesktopDevice& device() { return DesktopDevice::Instance(); }
};

TEST_F(HapticsTest, CallTableByApiLevel) {
  struct Case {
    HapticsType type;
    int api;
    Call::Kind kind;
    std::int64_t milliseconds;
    std::vector<std::int64_t> pattern;
  };
  // Light and Medium are checked on both sides of the change between levels 27 and 28. A Pulse
  // leaves the pattern empty, and a Pattern leaves milliseconds at 0. Pattern entries alternate
  // wait and vibrate: {0, 20, 50, 20} starts at once, runs 20 ms, pauses 50 ms and runs 20 ms.
  const std::vector<Case> cases = {
      {HapticsType::Light, 27, Call::Kind::Pulse, 10, {}},
      {HapticsType::Light, 28, Call::Kind::Pulse, 40, {}},
      {HapticsType::Medium, 27, Call::Kind::Pulse, 20, {}},
      {HapticsType::Medium, 28, Call::Kind::Pulse, 60, {}},
      {HapticsType::Success, 26, Call::Kind::Pattern, 0, {0, 20, 50, 20}},
      {HapticsType::Success, 33, Call::Kind::Pattern, 0, {0, 60, 50, 60}},
  };
  for (const Case& c : cases) {
    // Clears the previous case's call, so a size of 1 and index 0 below refer to this case alone.
    device().Reset();
    device().SetApiLevel(c.api);
    events().onVribrate(c.type);
    ASSERT_EQ(device().vibratorCalls().size(), 1u) << ToString(c.type) << " " << c.api;
    const Call& got = device().vibratorCalls()[0];
    EXPECT_EQ(got.kind, c.kind) << ToString(c.type) << " " << c.api;
    EXPECT_EQ(got.milliseconds, c.milliseconds) << ToString(c.type) << " " << c.api;
    EXPECT_EQ(got.pattern, c.pattern) << ToString(c.type) << " " << c.api;
    if (c.kind == Call::Kind::Pattern) {
      // A repeat of -1 plays the pattern once; an index of 0 or more would loop it from there.
      EXPECT_EQ(got.repeat, -1);
    }
  }
}

TEST_F(HapticsTest, TinyMakesNoBridgeAccessAndUnknownValuesOnlyReadTheLevel) {
  events().onVribrate(HapticsType::Tiny);
  EXPECT_TRUE(device().bridgeLog().empty());
  events().onVribrate(static_cast<HapticsType>(7));
  EXPECT_TRUE(device().vibratorCalls().empty());
  // The log was not cleared after Tiny, which left it empty, so both entries come from the unknown
  // value: the class lookup and the read of the level.
  ASSERT_EQ(device().bridgeLog().size(), 2u);
  EXPECT_EQ(device().bridgeLog()[0], "class android.os.Build$VERSION");
  EXPECT_NE(device().bridgeLog()[1].find("SDK_INT"), std::string::npos) << device().bridgeLog()[1];
}

TEST_F(HapticsTest, TheFirstVibrationMakesTheHandlesAndLaterOnesReuseThem) {
  // The handles are static and survive from test to test. Without this reset an earlier vibration
  // would already have made them, and the log would be shorter than 2 + 3 + 1 = 6 entries.
  Mallow::AndroidVibration::Reset();
  events().onVribrate(HapticsType::Light);
  const std::vector<std::string> first = device().bridgeLog();
  // The level query, then the three handles, then the call.
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[2], std::string("class ") + engine::android::kPlayerClass);
  EXPECT_NE(first[3].find("currentActivity"), std::string::npos) << first[3];
  EXPECT_NE(first[4].find("getSystemService"), std::string::npos) << first[4];
  EXPECT_NE(first[5].find("vibrate"), std::string::npos) << first[5];
  EXPECT_TRUE(Mallow::AndroidVibration::initialized());
  // Empties the device's log but leaves the handles in AndroidVibration, so the next vibration
  // logs 2 entries for the level and 1 for the call.
  device().Reset();
  events().onVribrate(HapticsType::Medium);
  ASSERT_EQ(device().bridgeLog().size(), 3u) << "the level query and the call only";
  EXPECT_NE(device().bridgeLog()[2].find("vibrate"), std::string::npos);
  EXPECT_EQ(device().vibratorCalls().size(), 1u);
}

// A fight vibrates at every fighter's death: once the device's records have filled, and so
// reuse their room, a vibration costs no allocation of ours (bridge calls, records, pulses).
TEST_F(HapticsTest, OnceTheRecordsHaveFilledAVibrationAllocatesNothingOfOurs) {
  for (int i = 0; i < 1500; ++i) events().onVribrate(i % 3 ? HapticsType::Light : HapticsType::Medium);
  const sinkhole::test::Allocations before = sinkhole::test::AllocationTally();
  // Same mix of types as the warm-up. The last index is 199, and 199 % 3 is 1, so the final call
  // is a Light one.
  for (int i = 0; i < 200; ++i) events().onVribrate(i % 3 ? HapticsType::Light : HapticsType::Medium);
  EXPECT_EQ((sinkhole::test::AllocationTally() - before).own, 0u);
  ASSERT_FALSE(device().vibratorCalls().empty());
  EXPECT_EQ(device().vibratorCalls().back().milliseconds, 40) << "the last one, a Light pulse at the default level";
}

}  // namespace
