// The release flight's arc and size blend, and the points label's text.
#include <gtest/gtest.h>

#include "game/battle/flight_path.hpp"
#include "game/battle/point_label.hpp"
#include "tests/support/expect_near.hpp"

using sinkhole::test::VecNear;

using engine::Vec3;

namespace {

TEST(FlightPath, ArcPassesItsControlPointsAtTheKnownTimes) {
  const Vec3 start(0, 0, -2), middle(1, 5, 1.5f), end(2, 0, 5);
  EXPECT_TRUE(VecNear(battle::BezierPoint(start, middle, end, 0.0f), start));
  // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so y is 0.5 * 5 = 2.5: the curve peaks at half
  // the middle point's height and does not pass through it.
  EXPECT_TRUE(VecNear(battle::BezierPoint(start, middle, end, 0.5f), Vec3(1, 2.5f, 1.5f)));
  EXPECT_TRUE(VecNear(battle::BezierPoint(start, middle, end, 1.0f), end));
  // Past the end the point follows the curve on, below the landing height: t is not clamped.
  EXPECT_LT(battle::BezierPoint(start, middle, end, 1.05f).y, 0.0f);
}

TEST(FlightPath, SizeBlendIsHeldToItsEnds) {
  const Vec3 small(0.2f), big(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(VecNear(battle::FlightScale(small, big, 0.0f), small));
  // Each axis blends on its own: y goes from 0.2 to 2.0, so halfway is 1.1.
  EXPECT_TRUE(VecNear(battle::FlightScale(small, big, 0.5f), Vec3(0.6f, 1.1f, 1.6f)));
  EXPECT_TRUE(VecNear(battle::FlightScale(small, big, 1.0f), big));
  // Unlike the arc's t, the blend's is clamped; the exact comparison requires the end value
  // itself.
  EXPECT_EQ(battle::FlightScale(small, big, 1.02f), big);
  EXPECT_EQ(battle::FlightScale(small, big, -0.5f), small);
}

TEST(PointLabel, OneDecimalAfterAPlus) {
  struct Case { float value; const char* text; };
  // 2.25 is an exact tie and must round up to 2.3, where printf's usual ties-to-even gives 2.2. A
  // value rounding to zero shows no minus, but -3 keeps its own after the plus.
  const Case cases[] = {
      {5.0f, "+5.0"}, {3.0f, "+3.0"}, {6.0f, "+6.0"}, {0.0f, "+0.0"}, {-0.0f, "+0.0"},
      {2.25f, "+2.3"}, {0.05f, "+0.1"}, {-0.04f, "+0.0"}, {2.26f, "+2.3"}, {12.75f, "+12.8"}, {1234.5f, "+1234.5"}, {-3.0f, "+-3.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(battle::FormatPointLabel(c.value), c.text) << c.value;
}

}  // namespace
