// AdSettings: decoding the data asset, its refusals, and a build without the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/json_record.hpp"
#include "engine/storage/resources.hpp"
#include "game/ads/ad_settings.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Mallow::AdSettings;

// Both members are optional, but a wrong type or an unknown name refuses the whole object, with
// the member named in the reason.
TEST(AdSettings, DecodesItsMembersAndRefusesWrongOnes) {
  struct Case {
    const char* json;
    bool ok;
    const char* androidKey;
    const char* why;  // part of the reason when refused
  };
  // The last case differs from a valid name only in the small k of "Appkey": names are matched by
  // exact case, and a misspelt one is refused rather than ignored.
  const Case cases[] = {
      {R"({"mediationAndroidAppKey": "abc", "analyticsGameKey": "g"})", true, "abc", ""},
      {R"({})", true, "", ""},
      {R"({"mediationAndroidAppKey": 12})", false, "", "mediationAndroidAppKey"},
      {R"({"mediationAndroidAppkey": "abc"})", false, "", "mediationAndroidAppkey"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto object = engine::json::ParseObject(c.json);
    // Every text here is valid JSON, so a refusal below comes from Decode and not from the parser.
    ASSERT_TRUE(object) << c.json;
    const std::optional<AdSettings> settings = AdSettings::Decode(*object, &why);
    EXPECT_EQ(settings.has_value(), c.ok) << c.json;
    if (settings) EXPECT_EQ(settings->mediationAndroidAppKey, c.androidKey);
    else EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// A damaged settings file gives the defaults and one short log line that names the file and
// never quotes a key.
TEST(AdSettings, HostileFilesGiveTheDefaultsAndAShortMessage) {
  const sinkhole::test::TempDir root;
  engine::Resources resources(root.path());
  struct Case { std::string text; const char* why; const char* notSaid; };
  const Case cases[] = {
      {"{\"mediationAndroidAppKey\":" + std::string(70'000, '[') + std::string(70'000, ']') + "}", "nested deeper", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["},
      {"{\"" + std::string(100'000, 'k') + "\": \"v\"}", "unknown member", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
      {R"({"mediationIOSAppKey": 73313})", "should be a string", "73313"},
      {"{\n\"mediationIOSAppKey\": \"k\",\n}", "line 3, column 1", "\"k\""},
  };
  for (const Case& c : cases) {
    // The trace is cut to 60 characters because the first two texts are over 100,000 characters
    // long.
    SCOPED_TRACE(c.text.substr(0, 60));
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(root / "AdSettings.json", std::ios::trunc) << c.text;
    // Created anew for each case, so the count of one below covers this load alone.
    sinkhole::test::LogLines log;
    EXPECT_EQ(Mallow::LoadAdSettings(resources).mediationIOSAppKey, "");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("AdSettings"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find(c.why), std::string::npos) << log.lines[0].text.substr(0, 400);
    EXPECT_EQ(log.lines[0].text.find(c.notSaid), std::string::npos) << log.lines[0].text.substr(0, 400);
    EXPECT_LT(log.lines[0].text.size(), 400u);
  }
}

// The same Resources object is used before and after the file is written, so a failed lookup must
// not be remembered.
TEST(AdSettings, ABuildWithoutTheFileHasNoKeysAndOneWithItReadsThem) {
  const sinkhole::test::TempDir root;
  engine::Resources resources(root.path());
  EXPECT_EQ(Mallow::LoadAdSettings(resources).mediationAndroidAppKey, "");
  std::ofstream(root / "AdSettings.json") << R"({"mediationAndroidAppKey": "from-file"})";
  EXPECT_EQ(Mallow::LoadAdSettings(resources).mediationAndroidAppKey, "from-file");
}

}  // namespace
