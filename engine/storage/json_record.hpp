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
//
// Text from outside (saves, data files) is parsed only through Parse and ParseObject: they refuse
// nesting deeper than kMaxDepth while parsing, before any value that deep exists, so nothing
// later (a dump, a copy, a message) can recurse further than that; they also refuse objects of
// more than kMaxMembers members, since an ordered object finds each new key by a linear scan.
// Messages quote values only through Excerpt, which is cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

using Object = nlohmann::ordered_json;

// Compact text, no whitespace. Invalid UTF-8 in strings is replaced rather than thrown on.
std::string Dump(const Object& value);

// Deepest nesting of arrays and objects that Parse accepts: the top-level value is depth 1, so
// {"a":[1]} is 2 deep. The game's own files nest at most 3 deep.
inline constexpr int kMaxDepth = 64;
// Most members one object may have (arrays are not limited: a level lists thousands of figures).
inline constexpr std::size_t kMaxMembers = 256;

// Parses `text` as one JSON value. On failure returns nullopt and sets `whyNot`, which says
// "not valid JSON at line L, column C: ..." for a syntax error (columns count bytes from 1),
// and names the line and column where the nesting went past kMaxDepth.
std::optional<Object> Parse(std::string_view text, std::string* whyNot = nullptr);
// As Parse, and the value must be an object.
std::optional<Object> ParseObject(std::string_view text, std::string* whyNot = nullptr);

// A value as compact text for a message, cut to at most about 40 bytes with "..." after.
std::string Excerpt(const Object& value);
// The same for text.
std::string ExcerptText(std::string_view text);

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

// As ReadInt32 and ReadFloat, and the value must lie in [lo, hi]: one outside is Invalid, with
// `whyNot` = member "name" is <value>, outside <lo> to <hi>.
Member ReadInt32In(const Object& object, std::string_view name, std::int32_t lo, std::int32_t hi,
                   std::int32_t& out, std::string* whyNot = nullptr);
Member ReadFloatIn(const Object& object, std::string_view name, float lo, float hi, float& out,
                   std::string* whyNot = nullptr);
// "outside <lo> to <hi>", with the bounds in their shortest form (0.1, not 0.100000001).
std::string OutsideRange(double lo, double hi);

// A short name for the kind of a value ("string", "float", "object"...), for messages.
const char* KindName(const Object& value);

}  // namespace engine::json
