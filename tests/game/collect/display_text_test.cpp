// The countdown text and an upgrade offer's price and level texts.
#include <gtest/gtest.h>

#include "game/collect/display_text.hpp"

namespace {

TEST(CountdownText, MinutesAndTwoDigitSeconds) {
  // Fractions of a second are dropped, not rounded: 29.98 shows 0:29, and 0.4 already shows 0:00.
  // Negative time stays at 0:00, and minutes are not padded.
  const std::pair<float, const char*> cases[] = {
      {30.0f, "0:30"}, {29.98f, "0:29"}, {45.7f, "0:45"}, {60.0f, "1:00"}, {125.0f, "2:05"},
      {9.0f, "0:09"},  {0.4f, "0:00"},   {0.0f, "0:00"},  {-1.0f, "0:00"}, {600.0f, "10:00"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(collect::CountdownText(time), text) << time;
}

TEST(UpgradeTexts, PriceAndLevel) {
  EXPECT_EQ(collect::PriceText(300), "300$");
  EXPECT_EQ(collect::PriceText(0), "0$");
  EXPECT_EQ(collect::LevelText(1), "Level1");
  EXPECT_EQ(collect::LevelText(9), "Level9");
  // From level 10 on a fixed text replaces the number, so 13 reads the same as 10.
  EXPECT_EQ(collect::LevelText(10), "Level Max");
  EXPECT_EQ(collect::LevelText(13), "Level Max");
}

}  // namespace
