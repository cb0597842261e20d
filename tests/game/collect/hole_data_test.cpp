// The hole's tuning asset: decoding with clear errors, and the values derived from the levels.
#include <gtest/gtest.h>

#include "game/collect/hole_data.hpp"

namespace {

engine::json::Object Complete() {
  return engine::json::Object::parse(
      R"({"defaultRadius":0.5,"intervalRadius":0.25,"defaultSpeed":3,"intervalSpeed":2,)"
      R"("defaultTimer":30,"intervalTimer":5,"defaultPoint":1,"intervalPoint":0.5})");
}

TEST(HoleData, DecodesEveryFieldAndDerivesPerLevelValues) {
  std::string why;
  const auto d = HoleData::Decode(Complete(), &why);
  ASSERT_TRUE(d) << why;
  EXPECT_FLOAT_EQ(d->RadiusAt(0), 0.5f);
  EXPECT_FLOAT_EQ(d->RadiusAt(3), 1.25f);
  EXPECT_FLOAT_EQ(d->TimerAt(2), 40.0f);
  EXPECT_FLOAT_EQ(d->PointAt(2), 2.0f);
  // The speed increment doubles every two size levels: factor 1 at levels 0 and 1, 2 at 2 and 3.
  const std::pair<int, float> speeds[] = {{0, 5.0f}, {1, 5.0f}, {2, 7.0f}, {3, 7.0f}, {4, 9.0f}};
  for (const auto& [level, speed] : speeds) EXPECT_FLOAT_EQ(d->SpeedAt(1.0f, level), speed) << level;
  EXPECT_FLOAT_EQ(d->SpeedAt(0.5f, 2), 5.0f);
}

TEST(HoleData, NamesTheFieldThatIsMissingOrWrong) {
  struct Case {
    const char* field;
    engine::json::Object value;  // null: remove the field
  };
  const Case cases[] = {{"intervalSpeed", nullptr}, {"defaultRadius", "big"},
                        {"defaultTimer", 0}, {"defaultTimer", -3}};
  for (const Case& c : cases) {
    engine::json::Object data = Complete();
    if (c.value.is_null()) data.erase(c.field);
    else data[c.field] = c.value;
    std::string why;
    EXPECT_FALSE(HoleData::Decode(data, &why)) << c.field;
    EXPECT_NE(why.find(c.field), std::string::npos) << why;
  }
}

}  // namespace
