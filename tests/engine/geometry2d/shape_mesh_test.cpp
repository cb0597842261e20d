// Shape -> mesh: the area left after cutting a hole, wherever the hole sits against the outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/geometry2d/shape_mesh.hpp"

using namespace engine;

namespace {

// The hole outline as the game writes it: n points clockwise from the bottom.
Path2D Ngon(int n, Vec2 centre, float radius) {
  Path2D p;
  for (int i = 0; i < n; ++i) {
    const float a = (float(i) * -360.0f) / float(n) - 90.0f;
    p.push_back(centre + radius * Vec2(std::cos(a * 0.017453292f), std::sin(a * 0.017453292f)));
  }
  return p;
}

Path2D Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

double PolygonArea(const std::vector<glm::dvec2>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) * 0.5;
}

// The part of a convex polygon inside an axis-aligned box (Sutherland-Hodgman), in doubles:
// an oracle independent of Clipper.
double OverlapArea(const Path2D& poly, double x0, double y0, double x1, double y1) {
  std::vector<glm::dvec2> pts;
  for (const Vec2& v : poly) pts.emplace_back(v.x, v.y);
  auto clip = [&](auto inside, auto cross) {
    std::vector<glm::dvec2> out;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const glm::dvec2 a = pts[i], b = pts[(i + 1) % pts.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    pts = out;
  };
  auto atX = [](double x) {
    return [x](glm::dvec2 a, glm::dvec2 b) { return glm::dvec2(x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)); };
  };
  auto atY = [](double y) {
    return [y](glm::dvec2 a, glm::dvec2 b) { return glm::dvec2(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y); };
  };
  clip([&](glm::dvec2 p) { return p.x >= x0; }, atX(x0));
  clip([&](glm::dvec2 p) { return p.x <= x1; }, atX(x1));
  clip([&](glm::dvec2 p) { return p.y >= y0; }, atY(y0));
  clip([&](glm::dvec2 p) { return p.y <= y1; }, atY(y1));
  return pts.size() < 3 ? 0.0 : PolygonArea(pts);
}

double TriangleTwiceArea(const Mesh& m, std::size_t t) {
  const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
  return double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x);
}

struct HoleCase {
  const char* name;
  Vec2 centre;
  float radius;
};

void PrintTo(const HoleCase& c, std::ostream* os) { *os << c.name; }

// Each hole case as one region (cell size 0) and cut along grids of cells.
class HoleAgainstOutline : public ::testing::TestWithParam<std::tuple<HoleCase, double>> {};

TEST_P(HoleAgainstOutline, MeshAreaIsOutlineMinusOverlap) {
  const HoleCase& c = std::get<0>(GetParam());
  const double cell = std::get<1>(GetParam());
  const float x0 = -5, y0 = -3, x1 = 5, y1 = 3;
  const Path2D hole = Ngon(32, c.centre, c.radius);
  const double expected = (x1 - x0) * (y1 - y0) - OverlapArea(hole, x0, y0, x1, y1);

  Triangulation t;
  std::string error;
  ASSERT_TRUE(TriangulateShape({Rect(x0, y0, x1, y1), hole}, DefaultTriangulator(), t, error, cell)) << error;
  if (cell > 0.0) {
    // No triangle reaches out of its cell: the cells are (x1 - x0) / round((x1 - x0) / cell) wide.
    const double w = (x1 - x0) / std::max(1.0, std::round((x1 - x0) / cell));
    const double h = (y1 - y0) / std::max(1.0, std::round((y1 - y0) / cell));
    for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
      const glm::dvec2 a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]], d = t.vertices[t.indices[i + 2]];
      const glm::dvec2 mid = (a + b + d) / 3.0;
      const double cx = x0 + w * std::floor((mid.x - x0) / w), cy = y0 + h * std::floor((mid.y - y0) / h);
      for (const glm::dvec2& v : {a, b, d}) {
        EXPECT_GE(v.x, cx - 1e-6);
        EXPECT_LE(v.x, cx + w + 1e-6);
        EXPECT_GE(v.y, cy - 1e-6);
        EXPECT_LE(v.y, cy + h + 1e-6);
      }
    }
  }
  Mesh mesh;
  FillShapeMesh(t, mesh);
  ASSERT_GT(mesh.triangleCount(), 0);

  double area = 0;
  for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    const double twice = TriangleTwiceArea(mesh, i);
    EXPECT_LT(twice, -1e-9) << "triangle " << i / 3 << " is flat or wound the wrong way";
    area += -twice * 0.5;
  }
  EXPECT_NEAR(area / expected, 1.0, 1e-4) << "area " << area << " expected " << expected;
  EXPECT_NEAR(TriangulationArea(t) / expected, 1.0, 1e-4);
  for (const Vec3& v : mesh.vertices) {
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_GE(v.x, x0 - 1e-4f);
    EXPECT_LE(v.x, x1 + 1e-4f);
  }
  for (const Vec3& n : mesh.normals) EXPECT_EQ(n, Vec3(0, 0, -1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HoleAgainstOutline,
    ::testing::Combine(
        ::testing::Values(HoleCase{"Inside", {0.0f, 0.0f}, 1.0f}, HoleCase{"OverEdge", {4.6f, 0.5f}, 1.0f},
                          HoleCase{"AtCorner", {4.8f, 2.7f}, 1.0f}, HoleCase{"OnCorner", {5.0f, 3.0f}, 1.0f},
                          HoleCase{"WhollyOutside", {8.0f, 0.0f}, 1.0f},
                          HoleCase{"CentreOnOutline", {5.0f, 1.0f}, 1.0f},
                          HoleCase{"CentreOnBottomEdge", {0.0f, -3.0f}, 0.75f},
                          HoleCase{"TouchingFromInside", {4.0f, 0.0f}, 1.0f},
                          HoleCase{"OnACellLine", {0.0f, -1.0f}, 0.6f},
                          HoleCase{"BiggerThanACell", {-1.0f, 0.5f}, 2.6f}),
        ::testing::Values(0.0, 2.0, 1.3)),
    [](const auto& test) {
      const double cell = std::get<1>(test.param);
      return std::string(std::get<0>(test.param).name) + (cell == 0.0 ? "" : cell == 2.0 ? "_Cells2" : "_Cells1_3");
    });

TEST(ShapeMesh, CellsTheHoleDoesNotTouchComeOutTheSame) {
  // 5 x 3 cells of 2; the hole moves within the lower left cell, the other cells keep their
  // triangles, in the same order.
  auto trianglesRightOf = [](const Triangulation& t, double x) {
    std::vector<std::array<glm::dvec2, 3>> kept;
    for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
      const std::array<glm::dvec2, 3> tri{t.vertices[t.indices[i]], t.vertices[t.indices[i + 1]],
                                          t.vertices[t.indices[i + 2]]};
      if ((tri[0].x + tri[1].x + tri[2].x) / 3.0 > x) kept.push_back(tri);
    }
    return kept;
  };
  Triangulation a, b;
  std::string error;
  ASSERT_TRUE(TriangulateShape({Rect(-5, -3, 5, 3), Ngon(32, {-4.0f, -2.0f}, 0.5f)}, DefaultTriangulator(), a, error, 2.0));
  ASSERT_TRUE(TriangulateShape({Rect(-5, -3, 5, 3), Ngon(32, {-3.8f, -1.9f}, 0.6f)}, DefaultTriangulator(), b, error, 2.0));
  const auto keptA = trianglesRightOf(a, -3.0), keptB = trianglesRightOf(b, -3.0);
  EXPECT_EQ(keptA.size(), 2u * 12u) << "the 12 cells right of the first column, two triangles each";
  EXPECT_TRUE(keptA == keptB);
  EXPECT_NE(a.indices.size(), 2u * 15u) << "the cell with the hole is cut";
}

TEST(ShapeMesh, HoleCoveringTheWholeOutlineLeavesNothing) {
  Triangulation t;
  std::string error;
  ASSERT_TRUE(TriangulateShape({Rect(-1, -1, 1, 1), Ngon(32, {0, 0}, 3.0f)}, DefaultTriangulator(), t, error));
  EXPECT_TRUE(t.indices.empty());
}

TEST(ShapeMesh, OverlappingHolesFillEvenOdd) {
  // Two squares overlapping in a 1x1 square: that part is covered twice and so is ground again.
  Triangulation t;
  std::string error;
  ASSERT_TRUE(TriangulateShape({Rect(0, 0, 10, 10), Rect(2, 2, 5, 5), Rect(4, 4, 7, 7)}, DefaultTriangulator(), t,
                               error));
  // The cut is the two squares without their common part: 9 + 9 - 2 * 1.
  EXPECT_NEAR(TriangulationArea(t), 100.0 - 16.0, 1e-6);
}

TEST(ShapeMesh, DegenerateAndMissingPathsAddNothing) {
  Triangulation t;
  std::string error;
  ASSERT_TRUE(TriangulateShape({Rect(0, 0, 2, 2), {{1, 1}, {1.5f, 1}}, {}}, DefaultTriangulator(), t, error));
  EXPECT_NEAR(TriangulationArea(t), 4.0, 1e-9);
  ASSERT_TRUE(TriangulateShape({}, DefaultTriangulator(), t, error));
  EXPECT_TRUE(t.indices.empty());
}

TEST(ShapeMesh, RejectsPointsThatAreNotNumbers) {
  Triangulation t;
  std::string error;
  Path2D bad = Rect(0, 0, 1, 1);
  bad[2].x = std::nanf("");
  EXPECT_FALSE(TriangulateShape({bad}, DefaultTriangulator(), t, error));
  EXPECT_NE(error.find("finite"), std::string::npos);
  EXPECT_FALSE(TriangulateShape({Rect(0, 0, 1, 1), {{0, 0}, {1e30f, 0}, {0, 1}}}, DefaultTriangulator(), t, error));
}

TEST(ShapeMesh, SweepOfHolePositionsAlwaysGivesTheRightArea) {
  // Many positions across the outline's edges and corners, on and off the grid.
  const float x0 = -5, y0 = -3, x1 = 5, y1 = 3;
  Triangulation t;
  std::string error;
  int checked = 0;
  for (float x = -6.5f; x <= 6.5f; x += 0.37f) {
    for (float y = -4.5f; y <= 4.5f; y += 0.41f) {
      const Path2D hole = Ngon(32, {x, y}, 1.2f);
      const double expected = 60.0 - OverlapArea(hole, x0, y0, x1, y1);
      for (double cell : {0.0, 1.5}) {
        ASSERT_TRUE(TriangulateShape({Rect(x0, y0, x1, y1), hole}, DefaultTriangulator(), t, error, cell)) << error;
        ASSERT_NEAR(TriangulationArea(t) / expected, 1.0, 1e-4) << "hole at " << x << ", " << y << " cells " << cell;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 700);
}


TEST(ShapeMesh, CutCellsAreWellShapedAndMeetTheirNeighboursVertexForVertex) {
  // The game's ground (24 x 36 in cells of 4) and its hole at every size from the smallest to
  // one wider than a cell, on and off the cell lines.
  const float x0 = -12, y0 = -8, x1 = 12, y1 = 28;
  Triangulation t;
  std::string error;
  std::vector<double> quality;
  // A vertex inside another triangle's edge, where float rounding can open a crack. Along a
  // cell line (axis-aligned, the same coordinate on both sides) there is none: where the rim
  // just touches a cell line, the full cell beside it meets that vertex with a straight side.
  auto crackAt = [&]() -> std::string {
    for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3)
      for (int e = 0; e < 3; ++e) {
        const glm::dvec2 a = t.vertices[t.indices[i + std::size_t(e)]];
        const glm::dvec2 b = t.vertices[t.indices[i + std::size_t((e + 1) % 3)]];
        if (a.x == b.x || a.y == b.y) continue;
        const glm::dvec2 lo = glm::min(a, b), hi = glm::max(a, b);
        for (const glm::dvec2& p : t.vertices) {
          if (p == a || p == b || p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) continue;
          const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
          if (std::fabs(cross) < 1e-9 * glm::length(b - a))
            return std::to_string(p.x) + ", " + std::to_string(p.y);
        }
      }
    return {};
  };
  int swept = 0;
  for (float radius : {0.75f, 1.35f, 2.5f, 4.5f}) {
    for (float x = -12.5f; x <= 4.5f; x += 0.9f) {
      for (float y = -8.5f; y <= 4.5f; y += 1.1f) {
        ASSERT_TRUE(TriangulateShape({Rect(x0, y0, x1, y1), Ngon(32, {x, y}, radius)}, DefaultTriangulator(), t, error, 4.0))
            << error;
        for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
          const glm::dvec2 a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]], c = t.vertices[t.indices[i + 2]];
          auto corner = [](glm::dvec2 v) { return std::fmod(v.x + 12.0, 4.0) == 0.0 && std::fmod(v.y + 8.0, 4.0) == 0.0; };
          if (corner(a) && corner(b) && corner(c)) continue;  // half a whole cell
          const double area = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
          const double edge = std::max({glm::length(a - b), glm::length(b - c), glm::length(c - a)});
          quality.push_back(edge * edge / area);
        }
        if (++swept % 16 == 0) {
          ASSERT_EQ(crackAt(), "") << "hole at " << x << ", " << y << " radius " << radius;
        }
      }
    }
  }
  // Longest edge^2 / area over the cut cells' triangles: 4 for half a square. The
  // triangulator's own fans give a median of 23 and a 99th percentile of 1,000 here; what stays
  // thin after refining lies where the rim runs close along a cell's side, which is kept whole.
  std::sort(quality.begin(), quality.end());
  EXPECT_LE(quality[quality.size() / 2], 12.0);
  EXPECT_LE(quality[quality.size() * 99 / 100], 150.0);
}

}  // namespace
