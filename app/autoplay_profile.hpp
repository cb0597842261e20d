// The bot's profiles by name, for the command line and the bot (see autoplay.hpp).
#pragma once

#include <optional>
#include <string_view>

namespace sinkhole_app {

enum class AutoplayProfile { Expert, Casual, Idle };

// "expert", "casual", "idle"; nothing for another name.
inline std::optional<AutoplayProfile> ParseAutoplayProfile(std::string_view name) {
  if (name == "expert") return AutoplayProfile::Expert;
  if (name == "casual") return AutoplayProfile::Casual;
  if (name == "idle") return AutoplayProfile::Idle;
  return std::nullopt;
}

}  // namespace sinkhole_app
