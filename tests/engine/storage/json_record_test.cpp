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
  EXPECT_EQ(engine::json::Dump(j), R"({"zeta":1,"alpha":-2,"mid":"text"})");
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
    const auto object = engine::json::ParseObject(c.text, &why);
    EXPECT_EQ(object.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(JsonRecord, ReadInt32ChecksKindAndRange) {
  struct Case { const char* value; Member found; std::int32_t read; const char* why; };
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
    const Object object = Object::parse(std::string(R"({"other":1,"v":)") + c.value + "}");
    std::int32_t out = 42;
    std::string why;
    EXPECT_EQ(engine::json::ReadInt32(object, "v", out, &why), c.found);
    EXPECT_EQ(out, c.read);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    if (c.found == Member::Invalid) {
      EXPECT_NE(why.find("\"v\""), std::string::npos) << why;
    }
  }
  std::int32_t untouched = 42;
  EXPECT_EQ(engine::json::ReadInt32(Object::parse("{}"), "v", untouched), Member::Absent);
  EXPECT_EQ(untouched, 42);
}

TEST(JsonRecord, ReadFloatBoolAndStringCheckKinds) {
  const Object o = Object::parse(R"({"f":1.5,"i":2,"big":1e300,"b":true,"s":"hi","n":null})");
  float f = 0;
  EXPECT_EQ(engine::json::ReadFloat(o, "f", f), Member::Read);
  EXPECT_FLOAT_EQ(f, 1.5f);
  EXPECT_EQ(engine::json::ReadFloat(o, "i", f), Member::Read);  // an integer is a fine number
  EXPECT_FLOAT_EQ(f, 2.0f);
  EXPECT_EQ(engine::json::ReadFloat(o, "big", f), Member::Invalid);
  EXPECT_EQ(engine::json::ReadFloat(o, "b", f), Member::Invalid);
  EXPECT_EQ(engine::json::ReadFloat(o, "s", f), Member::Invalid);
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
  EXPECT_EQ(s, "hi");
}

}  // namespace
