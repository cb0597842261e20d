// AdSettings: decoding and loading the data asset.
#include "game/ads/ad_settings.hpp"

#include <filesystem>

#include "engine/storage/resources.hpp"

namespace Mallow {

// Turns a JSON object into ad settings, and loads them from the resources with defaults as the
// fallback. Decode makes two passes over one table of members: the first refuses unknown names,
// the second reads the values, and any failure discards the whole result.
std::optional<AdSettings> AdSettings::Decode(const engine::json::Object& data, std::string* whyNot) {
  AdSettings settings;
  struct Member {
    const char* name;
    std::string* out;
  };
  // Both passes use this table, so a new setting needs an entry here or its name is refused as
  // unknown.
  const Member members[] = {{"mediationAndroidAppKey", &settings.mediationAndroidAppKey},
                            {"mediationIOSAppKey", &settings.mediationIOSAppKey},
                            {"analyticsGameKey", &settings.analyticsGameKey},
                            {"analyticsBuildVersion", &settings.analyticsBuildVersion}};
  for (auto it = data.begin(); it != data.end(); ++it) {
    bool known = false;
    for (const Member& m : members) known = known || it.key() == m.name;
    if (!known) {
      if (whyNot) *whyNot = "unknown member '" + engine::json::ExcerptText(it.key()) + "'";
      return std::nullopt;
    }
  }
  // The value of a member of the wrong kind is not quoted: it may be a key in the wrong form.
  for (const Member& m : members)
    if (engine::json::ReadString(data, m.name, *m.out) == engine::json::Member::Invalid) {
      if (whyNot) *whyNot = std::string("member \"") + m.name + "\" should be a string";
      return std::nullopt;
    }
  return settings;
}

AdSettings LoadAdSettings(engine::Resources& resources, std::string_view path) {
  const std::optional<std::filesystem::path> file = resources.Resolve(path);
  std::error_code ec;
  // Tested before Load so that a missing file simply means no keys. With the error code, a failed
  // check counts as missing instead of throwing.
  if (!file || !std::filesystem::exists(*file, ec)) return {};
  const std::shared_ptr<const AdSettings> loaded = resources.Load<AdSettings>(path);
  return loaded ? *loaded : AdSettings{};
}

}  // namespace Mallow
