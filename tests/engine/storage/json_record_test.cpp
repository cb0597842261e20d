// JSON records: compact dumps in member order, and member reads that refuse silent conversions.
#include "engine/storage/json_record.hpp"

#include <gtest/gtest.h>

namespace {

using engine::json::Member;
using engine::json::Object;

TEST(JsonRecord, DumpIsCompactAndKeepsMemberOrder) {
  Object j;
  j["zeta"] = 1;
  j["alpha"] = -2;
  j["mid"] = "text";
  // Members come back in insertion order; a name-sorted object would put "alpha" first.
  EXPECT_EQ(engine::json::Dump(j), R"({"zeta":1,"alpha":-2,"mid":"text"})");
  // The byte 0xFF cannot occur in UTF-8, so the dump must carry EF BF BD, the encoding of U+FFFD,
  // in its place.
  j["mid"] = std::string("bad \xff byte");  // replaced, not thrown on
  EXPECT_EQ(engine::json::Dump(j), "{\"zeta\":1,\"alpha\":-2,\"mid\":\"bad \xEF\xBF\xBD byte\"}");
}

TEST(JsonRecord, ParseObjectAcceptsOnlyObjects) {
  struct Case { const char* text; bool ok; const char* why; };
  const Case cases[] = {
      {R"({"a":1})", true, ""},          {"{}", true, ""},
      {"", false, "not valid JSON"},     {"{\"a\":1", false, "not valid JSON"},
      {"{} trailing", false, "not valid JSON"},
      {"[1,2]", false, "an array"},      {"7", false, "an integer"},
      {"\"text\"", false, "a string"},   {"null", false, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    // Each refusal is matched by a fragment of its message, so the wording around the fragment may
    // change freely.
    const auto object = engine::json::ParseObject(c.text, &why);
    EXPECT_EQ(object.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(JsonRecord, ReadInt32ChecksKindAndRange) {
  struct Case { const char* value; Member found; std::int32_t read; const char* why; };
  // Refused rows expect 42, the value `out` holds before the read. 18446744073709551615 is 2^64 -
  // 1: fetched as a signed 64-bit number it would turn into -1 and pass a 32-bit check. The
  // smallest value is written -2147483647 - 1 because the literal 2147483648 does not fit an int.
  const Case cases[] = {
      {"5", Member::Read, 5, ""},
      {"-7", Member::Read, -7, ""},
      {"2147483647", Member::Read, 2147483647, ""},
      {"-2147483648", Member::Read, -2147483647 - 1, ""},
      {"2147483648", Member::Invalid, 42, "32-bit"},
      {"-2147483649", Member::Invalid, 42, "32-bit"},
      {"99999999999", Member::Invalid, 42, "32-bit"},
      {"18446744073709551615", Member::Invalid, 42, "32-bit"},
      {"1.5", Member::Invalid, 42, "fractional"},
      {"1.0", Member::Invalid, 42, "fractional"},
      {"true", Member::Invalid, 42, "boolean"},
      {"\"5\"", Member::Invalid, 42, "string"},
      {"null", Member::Invalid, 42, "null"},
      {"[1]", Member::Invalid, 42, "array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The value is spliced in as raw JSON text, so 1.0 and 1 stay distinct, and "v" comes second
    // so that the read has to look it up by name.
    const Object object = Object::parse(std::string(R"({"other":1,"v":)") + c.value + "}");
    std::int32_t out = 42;
    std::string why;
    EXPECT_EQ(engine::json::ReadInt32(object, "v", out, &why), c.found);
    EXPECT_EQ(out, c.read);
    // Accepted rows have an empty fragment, which is found in any string, so this line checks
    // something only for refusals.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    if (c.found == Member::Invalid) {
      EXPECT_NE(why.find("\"v\""), std::string::npos) << why;
    }
  }
  std::int32_t untouched = 42;
  // The message argument may be left out, and an absent member leaves the output alone.
  EXPECT_EQ(engine::json::ReadInt32(Object::parse("{}"), "v", untouched), Member::Absent);
  EXPECT_EQ(untouched, 42);
}

TEST(JsonRecord, ReadFloatBoolAndStringCheckKinds) {
  // 1e300 fits a double but lies far beyond the largest float, about 3.4e38, so "big" parses and
  // must then be refused by the float read.
  const Object o = Object::parse(R"({"f":1.5,"i":2,"big":1e300,"b":true,"s":"hi","n":null})");
  float f = 0;
  EXPECT_EQ(engine::json::ReadFloat(o, "f", f), Member::Read);
  EXPECT_FLOAT_EQ(f, 1.5f);
  EXPECT_EQ(engine::json::ReadFloat(o, "i", f), Member::Read);  // an integer is a fine number
  EXPECT_FLOAT_EQ(f, 2.0f);
  EXPECT_EQ(engine::json::ReadFloat(o, "big", f), Member::Invalid);
  EXPECT_EQ(engine::json::ReadFloat(o, "b", f), Member::Invalid);
  EXPECT_EQ(engine::json::ReadFloat(o, "s", f), Member::Invalid);
  // The three refusals above left the 2.0 read from "i" in place.
  EXPECT_FLOAT_EQ(f, 2.0f);

  bool b = false;
  EXPECT_EQ(engine::json::ReadBool(o, "b", b), Member::Read);
  EXPECT_TRUE(b);
  EXPECT_EQ(engine::json::ReadBool(o, "i", b), Member::Invalid);  // 2 is not true

  std::string s;
  EXPECT_EQ(engine::json::ReadString(o, "s", s), Member::Read);
  EXPECT_EQ(s, "hi");
  EXPECT_EQ(engine::json::ReadString(o, "n", s), Member::Invalid);
  EXPECT_EQ(engine::json::ReadString(o, "missing", s), Member::Absent);
  // Neither the null member nor the missing one cleared the earlier text.
  EXPECT_EQ(s, "hi");
}

// Nested(3, "x") gives [[[x]]].
std::string Nested(int depth, const std::string& inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

// Members(2) gives {"m0":0,"m1":0}: the comma goes before each member but the first, and n = 0
// gives {}.
std::string Members(std::size_t n) {
  std::string text = "{";
  for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":0";
  return text + "}";
}

// Hostile text: refused while parsing, with the place named, and never recursed into.
TEST(JsonRecord, ParseRefusesDeepNestingAndHugeObjectsWithThePlace) {
  using engine::json::kMaxDepth;
  struct Case { std::string text; bool ok; const char* why; };
  // The place is the bracket that opens level 65. Bare, that is column 65. After {"a": the object
  // is level 1 and takes 5 bytes, so the 64th bracket is level 65 at column 5 + 64 = 69. On the
  // second line "coin": takes 7 bytes, hence 71. The substr(1) in the last row drops the opening
  // brace, so the long key joins the 300 members in one object.
  const Case cases[] = {
      {Nested(kMaxDepth), true, ""},
      {"{\"a\":" + Nested(kMaxDepth - 1) + "}", true, ""},
      {Nested(kMaxDepth + 1), false, "nested deeper than 64 levels at line 1, column 65"},
      {"{\"a\":" + Nested(kMaxDepth) + "}", false, "nested deeper than 64 levels at line 1, column 69"},
      {"{\n\"coin\":" + Nested(70'000) + ",\"stageLevel\":5}", false, "at line 2, column 71"},
      {Nested(1'000'000), false, "nested deeper"},
      {Nested(200'000).substr(0, 200'000), false, "nested deeper"},  // never closed
      // Brackets inside strings are text, escaped quotes included.
      {"[\"" + std::string(1000, '[') + "\\\"[[\"]", true, ""},
      {Members(engine::json::kMaxMembers), true, ""},
      {Members(engine::json::kMaxMembers + 1), false, "more than 256 members (at member \"m256\")"},
      {"{\"" + std::string(100'000, 'k') + "\":1," + Members(300).substr(1), false, "more than 256 members"},
  };
  for (const Case& c : cases) {
    // Some texts are a million bytes long, so the trace shows only their start.
    SCOPED_TRACE(c.text.substr(0, 80));
    std::string why;
    const auto parsed = engine::json::Parse(c.text, &why);
    EXPECT_EQ(parsed.has_value(), c.ok) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_LT(why.size(), 200u) << "a message quotes only an excerpt";
  }
}

TEST(JsonRecord, SyntaxErrorsNameLineAndColumnAndQuoteOnlyAnExcerpt) {
  // The place is the byte at which the text stopped being JSON.
  struct Case { std::string text; const char* where; };
  // Columns count from 1. The unclosed object has 6 bytes, so the error is at 7, just past the
  // end. In "{} trailing" the letters t and r could still begin true, so the text first fails at
  // the a, column 6. In the last row 6 bytes precede the million x's, and the raw newline, not
  // allowed inside a string, is byte 1000007.
  const Case cases[] = {
      {"{\"a\":1", "line 1, column 7"},
      {"{\n  \"a\": tru\n}", "line 2, column 11"},
      {"{\"a\":1,\n\"b\":1e400}", "line 2, column 9"},  // past a double: refused, not infinity
      {"{\"a\":NaN}", "line 1, column 6"},
      {"{} trailing", "line 1, column 6"},
      {"{\"a\":\"" + std::string(1'000'000, 'x') + "\n\"}", "line 1, column 1000007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    std::string why;
    EXPECT_FALSE(engine::json::Parse(c.text, &why));
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(why.rfind("not valid JSON at ", 0), 0u) << why;
    EXPECT_NE(why.find(c.where), std::string::npos) << why;
    EXPECT_LT(why.size(), 250u) << why.substr(0, 300);
  }
}

TEST(JsonRecord, ExcerptsAreShortWhateverTheValue) {
  EXPECT_EQ(engine::json::Excerpt(Object(7)), "7");
  EXPECT_EQ(engine::json::Excerpt(Object("short")), "\"short\"");
  const std::string excerpt = engine::json::Excerpt(Object(std::string(10'000'000, 'x')));
  EXPECT_LE(excerpt.size(), 50u);
  EXPECT_EQ(excerpt.rfind("\"xxxx", 0), 0u) << excerpt;
  // The deepest value that Parse accepts must also give a short excerpt.
  EXPECT_LE(engine::json::Excerpt(*engine::json::Parse(Nested(engine::json::kMaxDepth))).size(), 50u);
  // A cut never splits a UTF-8 sequence.
  const std::string cut = engine::json::ExcerptText(std::string(39, 'a') + "\xC3\xA9" + "tail");
  // The input has 39 one-byte letters and then a two-byte character. A cut after 40 bytes would
  // keep C3 without its A9, so the whole character has to go.
  EXPECT_EQ(cut, std::string(39, 'a') + "...");
}

TEST(JsonRecord, RangedReadsRefuseWhatIsOutsideAndSayTheRange) {
  const Object o = Object::parse(R"({"lo":0.1,"hi":5,"under":0.0999,"over":5.001,"i":-1,"big":1001})");
  struct Case { const char* name; Member found; };
  // Both limits are inclusive. "lo" is the delicate row: the double 0.1 is slightly less than 0.1f
  // widened to double, so comparing the two directly as doubles would refuse it.
  const Case floats[] = {{"lo", Member::Read}, {"hi", Member::Read}, {"under", Member::Invalid},
                         {"over", Member::Invalid}, {"absent", Member::Absent}};
  for (const Case& c : floats) {
    SCOPED_TRACE(c.name);
    float out = 42.0f;
    std::string why;
    EXPECT_EQ(engine::json::ReadFloatIn(o, c.name, 0.1f, 5.0f, out, &why), c.found);
    if (c.found == Member::Invalid) {
      // The limit is printed as 0.1, not with the extra digits that 0.1f has as a double.
      EXPECT_NE(why.find("outside 0.1 to 5"), std::string::npos) << why;
      EXPECT_NE(why.find(c.name), std::string::npos) << why;
      EXPECT_EQ(out, 42.0f);
    }
  }
  std::int32_t i = 7;
  std::string why;
  EXPECT_EQ(engine::json::ReadInt32In(o, "i", 0, 1000, i, &why), Member::Invalid);
  EXPECT_NE(why.find("member \"i\" is -1, outside 0 to 1000"), std::string::npos) << why;
  // The upper limit itself is accepted, as with floats.
  EXPECT_EQ(engine::json::ReadInt32In(o, "big", 0, 1001, i, &why), Member::Read);
  EXPECT_EQ(i, 1001);
}

}  // namespace
