// The hole's outline and path in the ground's 2D coordinates, and keeping a point in the field.
#include <gtest/gtest.h>

#include "game/collect/field_bounds.hpp"
#include "game/collect/hole_outline.hpp"

namespace {

using engine::Vec2;

TEST(HoleOutline, FourSegmentsStartAtTheBottomAndRunClockwise) {
  const std::vector<Vec2> expected = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  const auto points = collect::UnitHoleOutline(4);
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].x, expected[i].x, 1e-6f) << i;
    EXPECT_NEAR(points[i].y, expected[i].y, 1e-6f) << i;
  }
}

TEST(HoleOutline, PointsLieOnTheUnitCircleInEqualClockwiseSteps) {
  const auto points = collect::UnitHoleOutline(24);
  ASSERT_EQ(points.size(), 24u);
  float signedArea = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % points.size()];
    EXPECT_NEAR(glm::length(a), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(a, b), 2.0f * std::sin(engine::kPi / 24.0f), 1e-5f);
    signedArea += a.x * b.y - b.x * a.y;
  }
  EXPECT_LT(signedArea, 0.0f);  // clockwise
  EXPECT_TRUE(collect::UnitHoleOutline(0).empty());
}

TEST(HolePath, ScalesMovesAndDividesEveryPoint) {
  const auto unit = collect::UnitHoleOutline(4);
  std::vector<Vec2> path;
  collect::HolePath(unit, Vec2(5.0f, 10.0f), 1.0f, 200.0f, path);
  ASSERT_EQ(path.size(), 4u);
  EXPECT_NEAR(path[0].x, 0.025f, 1e-6f);  // the bottom point of a hole at world (5, 0, 10)
  EXPECT_NEAR(path[0].y, 0.045f, 1e-6f);
  EXPECT_NEAR(path[1].x, 0.020f, 1e-6f);
  EXPECT_NEAR(path[1].y, 0.050f, 1e-6f);

  collect::HolePath(unit, Vec2(-2.0f, 4.0f), 3.0f, 1.0f, path);  // reuses the vector
  ASSERT_EQ(path.size(), 4u);
  EXPECT_NEAR(path[2].x, -2.0f, 1e-5f);
  EXPECT_NEAR(path[2].y, 7.0f, 1e-5f);
}

TEST(FieldBounds, KeepsInsidePointsAndPullsOutsidePointsToTheNearestEdge) {
  // An L-shaped field, so that the nearest edge is not always the bounding box's.
  const std::vector<Vec2> field = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  struct Case {
    Vec2 in, out;
  };
  const Case cases[] = {
      {{2, 2}, {2, 2}},      // inside
      {{9, 3}, {9, 3}},      // inside, near the inner corner
      {{12, 2}, {10, 2}},    // right of the field
      {{-3, -4}, {0, 0}},    // beyond a corner
      {{6, 5}, {6, 4}},      // in the notch, nearer its lower edge
      {{5, 9}, {4, 9}},      // in the notch, nearer the inner vertical edge
      {{5, 12}, {4, 10}},    // above the notch
  };
  for (const Case& c : cases) {
    const Vec2 got = collect::ClampInsideOutline(c.in, field);
    EXPECT_NEAR(got.x, c.out.x, 1e-5f) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(got.y, c.out.y, 1e-5f) << c.in.x << "," << c.in.y;
  }
  EXPECT_TRUE(collect::InsideOutline({1, 9}, field));
  EXPECT_FALSE(collect::InsideOutline({6, 6}, field));
}

TEST(FieldBounds, KeepsTheWholeDiscInsideAtEveryEdgeAndCorner) {
  // The game's ground (counter-clockwise) and the same field wound the other way.
  const std::vector<Vec2> ccw = {{-12, -8}, {12, -8}, {12, 28}, {-12, 28}};
  const std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
  struct Case {
    Vec2 in;
    float radius;
    Vec2 out;
  };
  const Case cases[] = {
      {{0, 10}, 0.75f, {0, 10}},            // well inside
      {{11.25f, 10}, 0.75f, {11.25f, 10}},  // touching the right edge
      {{11.9f, 10}, 0.75f, {11.25f, 10}},   // centre inside, disc over the right edge
      {{20, 10}, 0.75f, {11.25f, 10}},      // centre past the right edge
      {{-12, 3}, 2.0f, {-10, 3}},           // centre on the left edge
      {{5, -8.2f}, 1.0f, {5, -7}},          // near edge
      {{-4, 40}, 1.0f, {-4, 27}},           // far edge
      {{12, 28}, 0.75f, {11.25f, 27.25f}},  // on a corner
      {{30, -20}, 2.0f, {10, -6}},          // beyond a corner
      {{-11.8f, -7.9f}, 1.5f, {-10.5f, -6.5f}},
      {{-13, 29}, 0.0f, {-12, 28}},         // no radius: the point clamp
  };
  for (const auto* field : {&ccw, &cw})
    for (const Case& c : cases) {
      const Vec2 got = collect::ClampDiscInsideOutline(c.in, c.radius, *field);
      EXPECT_NEAR(got.x, c.out.x, 1e-4f) << c.in.x << "," << c.in.y << " r " << c.radius;
      EXPECT_NEAR(got.y, c.out.y, 1e-4f) << c.in.x << "," << c.in.y << " r " << c.radius;
    }
}

}  // namespace
