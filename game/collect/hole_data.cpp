// Decoding the hole's tuning asset, with a message naming the field that is missing or wrong.
#include "game/collect/hole_data.hpp"

namespace {

bool ReadRequired(const engine::json::Object& data, const char* name, float& out,
                  std::string* whyNot) {
  std::string why;
  switch (engine::json::ReadFloat(data, name, out, &why)) {
    case engine::json::Member::Read:
      return true;
    case engine::json::Member::Absent:
      if (whyNot) *whyNot = std::string("missing member \"") + name + "\"";
      return false;
    case engine::json::Member::Invalid:
      break;
  }
  if (whyNot) *whyNot = why;  // already names the member and what was wrong
  return false;
}

}  // namespace

std::optional<HoleData> HoleData::Decode(const engine::json::Object& data, std::string* whyNot) {
  HoleData d;
  const std::pair<const char*, float*> fields[] = {
      {"defaultRadius", &d.defaultRadius}, {"intervalRadius", &d.intervalRadius},
      {"defaultSpeed", &d.defaultSpeed},   {"intervalSpeed", &d.intervalSpeed},
      {"defaultTimer", &d.defaultTimer},   {"intervalTimer", &d.intervalTimer},
      {"defaultPoint", &d.defaultPoint},   {"intervalPoint", &d.intervalPoint},
  };
  for (const auto& [name, field] : fields)
    if (!ReadRequired(data, name, *field, whyNot)) return std::nullopt;
  if (!(d.defaultTimer > 0.0f)) {
    if (whyNot) *whyNot = "member \"defaultTimer\" must be above 0";
    return std::nullopt;
  }
  return d;
}
