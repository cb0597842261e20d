// The game's resource data asset, loaded once at preload from "ResourcesData". It has no
// fields of its own: any JSON object decodes.
#pragma once

#include <optional>
#include <string>

#include "engine/storage/json_record.hpp"

namespace Mallow {

struct ResourcesData {
  static std::optional<ResourcesData> Decode(const engine::json::Object& /*data*/, std::string* /*whyNot*/) {
    return ResourcesData{};
  }
};

}  // namespace Mallow
