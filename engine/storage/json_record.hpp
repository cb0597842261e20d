// Plain records as JSON: compact text with members in declaration order (nlohmann's
// ordered_json), and checked reads of members by name for text that comes from outside.
//
//   nlohmann::ordered_json j;            // members in the order they are set
//   j["stageLevel"] = save.stageLevel;
//   std::string text = engine::json::Dump(j);     // {"stageLevel":0}
//
//   std::string why;
//   auto object = engine::json::ParseObject(text, &why);   // nullopt: not JSON, or not an object
//   engine::json::ReadInt32(*object, "stageLevel", save.stageLevel, &why);
//
// nlohmann converts silently when asked for a number (1.5 -> 1, true -> 1, 2^40 -> overflow);
// these readers check the kind and range instead and say what was wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

using Object = nlohmann::ordered_json;

// Compact text, no whitespace. Invalid UTF-8 in strings is replaced rather than thrown on.
std::string Dump(const Object& value);

// Parses `text` as one JSON object. On failure returns nullopt and sets `whyNot`.
std::optional<Object> ParseObject(std::string_view text, std::string* whyNot = nullptr);

// What reading one member found.
enum class Member {
  Absent,  // no such member: `out` is left as it is
  Read,    // `out` holds the member's value
  Invalid  // present with the wrong kind or out of range: `out` is left, `whyNot` says why
};

Member ReadInt32(const Object& object, std::string_view name, std::int32_t& out,
                 std::string* whyNot = nullptr);
Member ReadFloat(const Object& object, std::string_view name, float& out,
                 std::string* whyNot = nullptr);
Member ReadBool(const Object& object, std::string_view name, bool& out,
                std::string* whyNot = nullptr);
Member ReadString(const Object& object, std::string_view name, std::string& out,
                  std::string* whyNot = nullptr);

// A short name for the kind of a value ("string", "float", "object"...), for messages.
const char* KindName(const Object& value);

}  // namespace engine::json
