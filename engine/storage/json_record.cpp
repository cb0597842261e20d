// Checked JSON member reads and compact dumps.
#include "engine/storage/json_record.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <vector>

namespace engine::json {
namespace {

// Turns JSON text into a value or a reason for refusing it, then reads typed members from objects.
// Parse runs nlohmann's event parser into BoundedDom, which forwards events to a DOM builder until
// a limit is hit, and then words the failure from what BoundedDom recorded. The member readers
// share Find and WrongKind, and write their out argument only when they return Read, so a caller
// can preset a default. whyNot may be null, and an absent member leaves it untouched.
void Say(std::string* whyNot, std::string message) {
  if (whyNot) *whyNot = std::move(message);
}

// The member `name`, or null. ordered_json keeps members in a vector, so this is a short scan.
const Object* Find(const Object& object, std::string_view name) {
  // A value that is not an object has no members, so the readers report Absent for it rather than
  // Invalid.
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string Shown(const Object& v) { return Excerpt(v); }

constexpr std::size_t kExcerptBytes = 40;

// "line L, column C" of the byte at `offset` (0-based); columns count bytes from 1.
std::string Where(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// Offset of the bracket that opens level kMaxDepth + 1, found without recursing: brackets are
// counted outside strings (a backslash inside a string escapes the next byte).
std::size_t TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With kMaxDepth containers open, the next bracket takes depth past the limit.
      // BoundedDom::Open refuses that same bracket, so the reported place matches where the parse
      // stopped.
      if (++depth > kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// nlohmann's DOM builder behind a gate: it stops the parse as soon as a container would open
// past kMaxDepth or an object would get its (kMaxMembers + 1)-th member, and keeps the first
// error's position and message. nlohmann's parser itself keeps its own stack on the heap.
class BoundedDom {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Object>;
  using number_integer_t = Object::number_integer_t;
  using number_unsigned_t = Object::number_unsigned_t;
  using number_float_t = Object::number_float_t;
  using string_t = Object::string_t;
  using binary_t = Object::binary_t;

  // With exceptions off, a syntax error makes the builder return false instead of throwing, which
  // lets Parse word the message itself.
  explicit BoundedDom(Object& root) : dom_(root, /*allow_exceptions=*/false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  // Open runs first, so the builder never sees a container past the limit. Returning false from an
  // event ends the parse.
  bool start_object(std::size_t n) { return Open() && dom_.start_object(n); }
  bool start_array(std::size_t n) { return Open() && dom_.start_array(n); }
  bool end_object() { return Close() && dom_.end_object(); }
  bool end_array() { return Close() && dom_.end_array(); }
  bool key(string_t& k) {
    // A key arrives only inside an open object, so members_ has an entry here. Keys are counted as
    // they are read, so a repeated name counts each time.
    if (++members_.back() > kMaxMembers) {
      limit_ = "an object has more than " + std::to_string(kMaxMembers) + " members (at member \"" +
               ExcerptText(k) + "\")";
      return false;
    }
    return dom_.key(k);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    errorAt_ = position;
    // The text is copied because the exception object belongs to the parser and is not kept after
    // this call.
    error_ = e.what();
    return dom_.parse_error(position, std::string(), e);
  }

  bool tooDeep() const { return tooDeep_; }
  const std::string& limit() const { return limit_; }
  std::size_t errorAt() const { return errorAt_; }
  const std::string& error() const { return error_; }

 private:
  bool Open() {
    // The size of members_ is the current nesting depth, as arrays push an entry too even though
    // they never count keys.
    if (static_cast<int>(members_.size()) >= kMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    members_.push_back(0);
    return true;
  }
  bool Close() {
    // An end event follows only a start that Open accepted, so there is an entry to remove.
    members_.pop_back();
    return true;
  }

  Dom dom_;
  std::vector<std::size_t> members_;  // per open container: members so far (objects only)
  bool tooDeep_ = false;
  std::string limit_;
  std::size_t errorAt_ = 0;
  std::string error_;
};

// nlohmann's message without its "[json.exception...] parse error at line..:" prefix, since the
// position is given separately, and cut short (it quotes the last token read, which can be long).
std::string ParseMessage(const std::string& what) {
  std::string_view m = what;
  if (const std::size_t close = m.find("] "); close != std::string_view::npos) m.remove_prefix(close + 2);
  // Only syntax errors carry this second prefix. A number overflow, as for 1e999, has just the
  // bracketed one, and its text is kept from there on.
  if (m.rfind("parse error", 0) == 0)
    if (const std::size_t colon = m.find(": "); colon != std::string_view::npos) m.remove_prefix(colon + 2);
  constexpr std::size_t kLimit = 120;
  std::string out(m.substr(0, kLimit));
  if (m.size() > kLimit) out += "...";
  return out;
}

Member WrongKind(std::string* whyNot, std::string_view name, const char* wanted, const Object& v) {
  Say(whyNot, "member \"" + std::string(name) + "\" should be " + wanted + ", not " + KindName(v) +
                  " " + Shown(v));
  return Member::Invalid;
}

}  // namespace

std::string Dump(const Object& value) {
  // An indent of -1 puts everything on one line, false leaves non-ASCII text unescaped, and
  // replace turns invalid UTF-8 into U+FFFD where the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ExcerptText(std::string_view text) {
  if (text.size() <= kExcerptBytes) return std::string(text);
  // A two-byte character at bytes 39 and 40 has its second byte at the cut, so the loop steps back
  // to 39 and drops the character whole.
  std::size_t cut = kExcerptBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
  return std::string(text.substr(0, cut)) + "...";
}

// A string of 50 letters is cut to 40 plus dots, quoted to 45 bytes, and cut again to the opening
// quote, 39 letters and dots. Values of other kinds are dumped in full before the cut.
std::string Excerpt(const Object& value) {
  // A long string is cut before it is quoted, so the dump stays short whatever its length.
  if (value.is_string() && value.get_ref<const std::string&>().size() > kExcerptBytes)
    return ExcerptText(Dump(Object(ExcerptText(value.get_ref<const std::string&>()))));
  return ExcerptText(Dump(value));
}

std::optional<Object> Parse(std::string_view text, std::string* whyNot) {
  Object parsed;
  BoundedDom sax(parsed);
  bool ok = false;
  try {
    // Strict mode requires the text to end after the value, so trailing content is an error.
    ok = Object::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, /*strict=*/true);
  } catch (const std::exception& e) {  // a length_error or bad_alloc from a container
    Say(whyNot, std::string("not readable as JSON: ") + e.what());
    return std::nullopt;
  }
  if (ok) return parsed;
  // A stop at a limit records no parser error, so both limits must be ruled out before the syntax
  // message is used.
  if (sax.tooDeep()) {
    Say(whyNot, "nested deeper than " + std::to_string(kMaxDepth) + " levels at " + Where(text, TooDeepAt(text)));
  } else if (!sax.limit().empty()) {
    Say(whyNot, sax.limit());
  } else {
    // nlohmann counts the offending byte as read: the position is one past it.
    const std::size_t at = sax.errorAt() > 0 ? sax.errorAt() - 1 : 0;
    // For the text [1,] the parser stops at the fourth byte, so errorAt is 4, at is 3 and Where
    // reports column 4.
    Say(whyNot, "not valid JSON at " + Where(text, at) + ": " + ParseMessage(sax.error()));
  }
  return std::nullopt;
}

std::optional<Object> ParseObject(std::string_view text, std::string* whyNot) {
  std::optional<Object> parsed = Parse(text, whyNot);
  if (!parsed) return std::nullopt;
  if (!parsed->is_object()) {
    Say(whyNot, std::string("a JSON ") + KindName(*parsed) + ", not an object");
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
    // The parser stores non-negative integers as unsigned and negative ones as signed, a
    // difference of storage that a reader of the message does not need.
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
  // This test accepts both signed and unsigned storage but not 3.0, which is held as a float and
  // refused.
  if (!v->is_number_integer()) return WrongKind(whyNot, name, "an integer", *v);
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // Unsigned values are compared as unsigned. Read as signed first, 18446744073709551615 would
  // become -1 and pass.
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
  // Integers are accepted as well, so a member written 2 reads as 2.0.
  if (!v->is_number()) return WrongKind(whyNot, name, "a number", *v);
  const double d = v->get<double>();
  // Tested as a double, because narrowing a value beyond the float range is undefined. 1e39 is
  // refused here.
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

namespace {
std::string Shortest(double v) {
  // Whole numbers are printed without an exponent; the loop below would write 100000 as 1e+05. The
  // bound keeps the cast to long long in range and sends infinities to the loop.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char text[32];
  // Finds the fewest digits that read back as the same float. 0.1f widened to double is about
  // 0.100000001, yet one digit already gives 0.1, which converts to that same float.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, v);
    if (static_cast<float>(std::strtod(text, nullptr)) == static_cast<float>(v)) break;
  }
  return text;
}
}  // namespace

std::string OutsideRange(double lo, double hi) { return "outside " + Shortest(lo) + " to " + Shortest(hi); }

Member ReadInt32In(const Object& object, std::string_view name, std::int32_t lo, std::int32_t hi,
                   std::int32_t& out, std::string* whyNot) {
  // Reading into a copy keeps an out-of-range value from reaching out. Both bounds are inclusive.
  std::int32_t v = out;
  const Member m = ReadInt32(object, name, v, whyNot);
  if (m != Member::Read) return m;
  if (v < lo || v > hi) {
    Say(whyNot, "member \"" + std::string(name) + "\" is " + std::to_string(v) + ", " + OutsideRange(lo, hi));
    return Member::Invalid;
  }
  out = v;
  return Member::Read;
}

Member ReadFloatIn(const Object& object, std::string_view name, float lo, float hi, float& out,
                   std::string* whyNot) {
  float v = out;
  const Member m = ReadFloat(object, name, v, whyNot);
  if (m != Member::Read) return m;
  // Compared after narrowing to float, so a member written 0.1 meets a lower bound of 0.1f; as a
  // double it would fall just below. The negated form also refuses every value if a bound is NaN.
  if (!(v >= lo && v <= hi)) {
    // Shows the stored value rather than the narrowed float. The lookup must succeed, since
    // ReadFloat has just returned Read for this name.
    Say(whyNot, "member \"" + std::string(name) + "\" is " + Shown(*object.find(name)) + ", " + OutsideRange(lo, hi));
    return Member::Invalid;
  }
  out = v;
  return Member::Read;
}

}  // namespace engine::json
