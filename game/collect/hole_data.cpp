// Decoding the hole's tuning asset, with a message naming the field that is missing or wrong.
#include "game/collect/hole_data.hpp"

namespace {

struct Field {
  const char* name;
  float HoleData::*member;
  float min, max;
};
// The ranges keep the derived values sane at every level the save record can hold (size up to
// 100, time and points up to 9): a hole that fits on a ground, a steering speed that can be
// followed, a countdown of at least a second and at most some minutes.
constexpr Field kFields[] = {
    {"defaultRadius", &HoleData::defaultRadius, 0.1f, 10.0f},
    {"intervalRadius", &HoleData::intervalRadius, 0.0f, 0.5f},
    {"defaultSpeed", &HoleData::defaultSpeed, 0.1f, 20.0f},
    {"intervalSpeed", &HoleData::intervalSpeed, 0.0f, 10.0f},
    {"defaultTimer", &HoleData::defaultTimer, 1.0f, 600.0f},
    {"intervalTimer", &HoleData::intervalTimer, 0.0f, 60.0f},
    {"defaultPoint", &HoleData::defaultPoint, 0.01f, 100.0f},
    {"intervalPoint", &HoleData::intervalPoint, 0.0f, 10.0f},
};

}  // namespace

std::optional<HoleData> HoleData::Decode(const engine::json::Object& data, std::string* whyNot) {
  HoleData d;
  for (const Field& f : kFields) {
    std::string why;
    switch (engine::json::ReadFloatIn(data, f.name, f.min, f.max, d.*f.member, &why)) {
      case engine::json::Member::Read:
        continue;
      case engine::json::Member::Absent:
        why = std::string("missing member \"") + f.name + "\"";
        break;
      case engine::json::Member::Invalid:
        break;  // the message names the member and what was wrong
    }
    if (whyNot) *whyNot = std::move(why);
    return std::nullopt;
  }
  return d;
}
