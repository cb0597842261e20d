// Checked JSON member reads and compact dumps.
#include "engine/storage/json_record.hpp"

#include <cmath>
#include <limits>

namespace engine::json {
namespace {

void Say(std::string* whyNot, std::string message) {
  if (whyNot) *whyNot = std::move(message);
}

// The member `name`, or null. ordered_json keeps members in a vector, so this is a short scan.
const Object* Find(const Object& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// The value as text for a message, cut short when long.
std::string Shown(const Object& v) {
  std::string text = Dump(v);
  constexpr std::size_t kLimit = 40;
  if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
  return text;
}

Member WrongKind(std::string* whyNot, std::string_view name, const char* wanted, const Object& v) {
  Say(whyNot, "member \"" + std::string(name) + "\" should be " + wanted + ", not " + KindName(v) +
                  " " + Shown(v));
  return Member::Invalid;
}

}  // namespace

std::string Dump(const Object& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<Object> ParseObject(std::string_view text, std::string* whyNot) {
  Object parsed = Object::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    Say(whyNot, "not valid JSON");
    return std::nullopt;
  }
  if (!parsed.is_object()) {
    Say(whyNot, std::string("a JSON ") + KindName(parsed) + ", not an object");
    return std::nullopt;
  }
  return parsed;
}

const char* KindName(const Object& value) {
  switch (value.type()) {
    case Object::value_t::null: return "null";
    case Object::value_t::object: return "an object";
    case Object::value_t::array: return "an array";
    case Object::value_t::string: return "a string";
    case Object::value_t::boolean: return "a boolean";
    case Object::value_t::number_integer:
    case Object::value_t::number_unsigned: return "an integer";
    case Object::value_t::number_float: return "a fractional number";
    case Object::value_t::binary: return "binary";
    case Object::value_t::discarded: return "discarded";
  }
  return "unknown";
}

Member ReadInt32(const Object& object, std::string_view name, std::int32_t& out, std::string* whyNot) {
  const Object* v = Find(object, name);
  if (!v) return Member::Absent;
  if (!v->is_number_integer()) return WrongKind(whyNot, name, "an integer", *v);
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  const bool inRange = v->is_number_unsigned()
                           ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)
                           : v->get<std::int64_t>() >= kMin && v->get<std::int64_t>() <= kMax;
  if (!inRange) {
    Say(whyNot, "member \"" + std::string(name) + "\" is " + Shown(*v) + ", outside the 32-bit range");
    return Member::Invalid;
  }
  out = static_cast<std::int32_t>(v->get<std::int64_t>());
  return Member::Read;
}

Member ReadFloat(const Object& object, std::string_view name, float& out, std::string* whyNot) {
  const Object* v = Find(object, name);
  if (!v) return Member::Absent;
  if (!v->is_number()) return WrongKind(whyNot, name, "a number", *v);
  const double d = v->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    Say(whyNot, "member \"" + std::string(name) + "\" is " + Shown(*v) + ", outside a float's range");
    return Member::Invalid;
  }
  out = static_cast<float>(d);
  return Member::Read;
}

Member ReadBool(const Object& object, std::string_view name, bool& out, std::string* whyNot) {
  const Object* v = Find(object, name);
  if (!v) return Member::Absent;
  if (!v->is_boolean()) return WrongKind(whyNot, name, "true or false", *v);
  out = v->get<bool>();
  return Member::Read;
}

Member ReadString(const Object& object, std::string_view name, std::string& out, std::string* whyNot) {
  const Object* v = Find(object, name);
  if (!v) return Member::Absent;
  if (!v->is_string()) return WrongKind(whyNot, name, "a string", *v);
  out = v->get<std::string>();
  return Member::Read;
}

}  // namespace engine::json
