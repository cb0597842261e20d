// The ad and analytics settings of a build: the ad-mediation SDK's app keys and the analytics
// game key. A data asset ("AdSettings", content/data/AdSettings.json); every member is optional
// and empty by default, and a build without keys runs without ads.
//
//   {"mediationAndroidAppKey": "...", "mediationIOSAppKey": "...",
//    "analyticsGameKey": "...", "analyticsBuildVersion": "1.0"}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/json_record.hpp"

namespace engine {
class Resources;
}

namespace Mallow {

struct AdSettings {
  static constexpr const char* kResourcePath = "AdSettings";

  std::string mediationAndroidAppKey;
  std::string mediationIOSAppKey;
  std::string analyticsGameKey;  // empty: no analytics settings object is made
  std::string analyticsBuildVersion;

  // Members present must be strings; unknown members are refused (a misspelt key would
  // otherwise pass unnoticed as "no key").
  static std::optional<AdSettings> Decode(const engine::json::Object& data, std::string* whyNot);
};

// The settings at `path` among the resources; the defaults (no keys) when there is no such file.
// A file that cannot be decoded is reported in the log and gives the defaults too.
AdSettings LoadAdSettings(engine::Resources& resources, std::string_view path = AdSettings::kResourcePath);

}  // namespace Mallow
