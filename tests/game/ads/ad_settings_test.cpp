// AdSettings: decoding the data asset, its refusals, and a build without the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/json_record.hpp"
#include "engine/storage/resources.hpp"
#include "game/ads/ad_settings.hpp"

namespace {

using Mallow::AdSettings;

TEST(AdSettings, DecodesItsMembersAndRefusesWrongOnes) {
  struct Case {
    const char* json;
    bool ok;
    const char* androidKey;
    const char* why;  // part of the reason when refused
  };
  const Case cases[] = {
      {R"({"mediationAndroidAppKey": "abc", "analyticsGameKey": "g"})", true, "abc", ""},
      {R"({})", true, "", ""},
      {R"({"mediationAndroidAppKey": 12})", false, "", "mediationAndroidAppKey"},
      {R"({"mediationAndroidAppkey": "abc"})", false, "", "mediationAndroidAppkey"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto object = engine::json::ParseObject(c.json);
    ASSERT_TRUE(object) << c.json;
    const std::optional<AdSettings> settings = AdSettings::Decode(*object, &why);
    EXPECT_EQ(settings.has_value(), c.ok) << c.json;
    if (settings) EXPECT_EQ(settings->mediationAndroidAppKey, c.androidKey);
    else EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(AdSettings, ABuildWithoutTheFileHasNoKeysAndOneWithItReadsThem) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "sinkhole_ad_settings_test";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  engine::Resources resources(root);
  EXPECT_EQ(Mallow::LoadAdSettings(resources).mediationAndroidAppKey, "");
  std::ofstream(root / "AdSettings.json") << R"({"mediationAndroidAppKey": "from-file"})";
  EXPECT_EQ(Mallow::LoadAdSettings(resources).mediationAndroidAppKey, "from-file");
  std::filesystem::remove_all(root);
}

}  // namespace
