// DelaunayRefiner on cells cut by holes: the same region exactly (area, boundary), no flat or
// inverted triangle, no vertex in the middle of another triangle's edge, and no slivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/geometry2d/delaunay_refiner.hpp"
#include "engine/geometry2d/glu_triangulator.hpp"

using namespace engine;

namespace {

using Contour = std::vector<glm::dvec2>;
using Wide = __int128;

// An n-gon on the integer grid, clockwise (a hole, for the odd fill).
Contour Ring(int n, glm::dvec2 centre, double radius) {
  Contour c;
  for (int i = 0; i < n; ++i) {
    const double a = -2.0 * M_PI * double(i) / double(n) - M_PI / 2;
    c.emplace_back(std::round(centre.x + radius * std::cos(a)), std::round(centre.y + radius * std::sin(a)));
  }
  return c;
}

Wide TwiceArea(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  const auto ax = Wide(a.x), ay = Wide(a.y);
  return (Wide(b.x) - ax) * (Wide(c.y) - ay) - (Wide(b.y) - ay) * (Wide(c.x) - ax);
}

Wide TotalTwiceArea(const Triangulation& t) {
  Wide sum = 0;
  for (std::size_t i = 0; i < t.indices.size(); i += 3) {
    const Wide a = TwiceArea(t.vertices[t.indices[i]], t.vertices[t.indices[i + 1]], t.vertices[t.indices[i + 2]]);
    sum += a < 0 ? -a : a;
  }
  return sum;
}

using Edge = std::pair<std::pair<double, double>, std::pair<double, double>>;

// The edges with a triangle on one side only, by their end points, undirected.
std::set<Edge> BoundaryEdges(const Triangulation& t) {
  std::multiset<Edge> all;
  for (std::size_t i = 0; i < t.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      const glm::dvec2 a = t.vertices[t.indices[i + std::size_t(e)]], b = t.vertices[t.indices[i + std::size_t((e + 1) % 3)]];
      all.insert(std::minmax(std::make_pair(a.x, a.y), std::make_pair(b.x, b.y)));
    }
  std::set<Edge> once;
  for (const Edge& e : all)
    if (all.count(e) == 1) once.insert(e);
  return once;
}

double Quality(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  const double edge = std::max({glm::distance(a, b), glm::distance(b, c), glm::distance(c, a)});
  return edge * edge / std::fabs(0.5 * double(TwiceArea(a, b, c)));
}

struct CellCase {
  const char* name;
  std::vector<Contour> contours;  // the cell's region, odd fill
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

constexpr double kCell = 40000;  // a 4 m cell on the grid of 1e4 steps per metre
const Contour kSquare{{0, 0}, {kCell, 0}, {kCell, kCell}, {0, kCell}};

class RefinedCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(RefinedCell, SameRegionInWellShapedTriangles) {
  Triangulation t;
  std::string error;
  GluTriangulator glu;
  ASSERT_TRUE(glu.Triangulate(GetParam().contours, t, error)) << error;
  const Triangulation before = t;
  DelaunayRefiner refiner;
  ASSERT_TRUE(refiner.Refine(t, {0, 0, std::int64_t(kCell), std::int64_t(kCell)}, 4));

  EXPECT_TRUE(TotalTwiceArea(t) == TotalTwiceArea(before)) << "the covered area, exactly";
  EXPECT_EQ(BoundaryEdges(t), BoundaryEdges(before)) << "the boundary, edge for edge";
  ASSERT_GE(t.vertices.size(), before.vertices.size());
  for (std::size_t v = 0; v < before.vertices.size(); ++v) EXPECT_EQ(t.vertices[v], before.vertices[v]);
  for (std::size_t v = before.vertices.size(); v < t.vertices.size(); ++v) {
    const glm::dvec2 p = t.vertices[v] * (4.0 / kCell);  // an added point lies on the inner lattice
    EXPECT_EQ(p, glm::round(p));
    EXPECT_TRUE(p.x > 0 && p.x < 4 && p.y > 0 && p.y < 4);
  }
  std::vector<double> quality;
  for (std::size_t i = 0; i < t.indices.size(); i += 3) {
    const glm::dvec2 a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]], c = t.vertices[t.indices[i + 2]];
    ASSERT_TRUE(TwiceArea(a, b, c) > 0) << "triangle " << i / 3 << " is flat or clockwise";
    quality.push_back(Quality(a, b, c));
    // No vertex lies inside one of this triangle's edges (a crack where two triangles meet).
    for (const glm::dvec2& p : t.vertices)
      for (auto [u, w] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
        if (p == u || p == w || TwiceArea(u, w, p) != 0) continue;
        EXPECT_FALSE(glm::dot(p - u, w - u) > 0 && glm::dot(p - w, u - w) > 0)
            << "vertex (" << p.x << ", " << p.y << ") inside an edge";
      }
  }
  // The triangulator's fans reach 1,000 and more with medians of 40-75 on these cells; what is
  // left after refining is where a hole runs close along a side the cell must keep whole.
  std::sort(quality.begin(), quality.end());
  EXPECT_LE(quality[quality.size() / 2], 25.0);
  EXPECT_LE(quality.back(), 200.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefinedCell,
    ::testing::Values(
        CellCase{"WholeCell", {kSquare}},  // lattice points on the triangulator's diagonal
        CellCase{"HoleInTheMiddle", {kSquare, Ring(32, {20000, 20000}, 7500)}},
        CellCase{"DiagonalsThroughLatticePoints",
                 {kSquare, {{17000, 17000}, {17000, 23000}, {23000, 23000}, {23000, 17000}}}},
        CellCase{"HoleOffCentre", {kSquare, Ring(32, {9000, 26000}, 5000)}},
        CellCase{"TwoHoles", {kSquare, Ring(24, {10000, 10000}, 4000), Ring(24, {29000, 28000}, 6000)}},
        CellCase{"NotchedBySide",  // a hole across the cell's right side, already clipped
                 {{{0, 0}, {kCell, 0}, {kCell, 12000}, {34000, 14000}, {33000, 20000}, {34000, 26000}, {kCell, 28000},
                   {kCell, kCell}, {0, kCell}}},
                 },
        CellCase{"LShape", {{{0, 0}, {kCell, 0}, {kCell, 10000}, {10000, 10000}, {10000, kCell}, {0, kCell}}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DelaunayRefiner, LeavesWhatItCannotTakeAsItWas) {
  DelaunayRefiner refiner;
  Triangulation off;  // a vertex off the integer grid, as a crossing of two edges can make
  off.vertices = {{0, 0}, {40000, 0}, {0.5, 40000}};
  off.indices = {0, 1, 2};
  Triangulation kept = off;
  EXPECT_FALSE(refiner.Refine(kept, {0, 0, 40000, 40000}, 4));
  EXPECT_EQ(kept.vertices, off.vertices);
  EXPECT_EQ(kept.indices, off.indices);

  Triangulation outside = off;  // a vertex outside the box
  outside.vertices[2] = {0, 50000};
  EXPECT_FALSE(refiner.Refine(outside, {0, 0, 40000, 40000}, 4));
  Triangulation overlapping;  // the same triangle twice is not a triangulation of a region
  overlapping.vertices = {{0, 0}, {40000, 0}, {0, 40000}};
  overlapping.indices = {0, 1, 2, 0, 1, 2};
  EXPECT_FALSE(refiner.Refine(overlapping, {0, 0, 40000, 40000}, 4));
  EXPECT_EQ(overlapping.indices.size(), 6u);
  EXPECT_FALSE(refiner.Refine(off, {0, 0, std::int64_t(1) << 31, 40000}, 4)) << "too wide for exact tests";
}

}  // namespace
