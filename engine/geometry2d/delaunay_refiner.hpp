// Reshapes a triangulation of a polygonal region on the integer grid into well-shaped triangles:
// interior points on a regular lattice are added, then edges are flipped until the
// triangulation is constrained Delaunay. A polygon triangulator's fans of long, thin triangles
// from one vertex become triangles about as large as the lattice's step.
//
// What stays exactly as it was: the region's boundary edges (an edge with a triangle on one
// side only is never flipped nor split, so a neighbouring piece that shares it still meets it
// vertex for vertex), the covered area (a flip swaps the diagonal of a convex quadrilateral, an
// added point splits the triangle it lies strictly inside), and that no triangle is flat or
// inverted. The predicates are exact (integers, 128-bit products), so the flips end.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/geometry2d/triangulator.hpp"

namespace engine {

class DelaunayRefiner {
 public:
  // Refines `t` in place. Its vertices must be integers (grid steps), within `box` ({x0, y0, x1,
  // y1}, at most 2^30 steps wide and high); otherwise, or when `t` is not a consistent
  // triangulation, it is left as it was and false is returned. Lattice points are added every
  // `1 / divisions` of the box's width and height (its inside only, never on its sides), except
  // those closer than half a step to a boundary edge. Triangles of no area are dropped; the
  // others come out wound counter-clockwise. The memory of the working arrays is kept from call
  // to call.
  bool Refine(Triangulation& t, const std::array<std::int64_t, 4>& box, int divisions);

 private:
  struct Point {
    std::int64_t x, y;
  };
  struct Triangle {
    std::array<std::uint32_t, 3> v;  // counter-clockwise
    std::array<std::int32_t, 3> n;   // the triangle across edge (v[i], v[i + 1]), -1: boundary
  };
  struct EdgeEntry {
    std::uint32_t a, b;  // a < b
    std::uint32_t triangle, edge;
  };

  bool Build(const Triangulation& t, const std::array<std::int64_t, 4>& box);
  bool Insert(const Point& p);  // false when p is outside, on a vertex or on the boundary
  void SplitTriangle(std::uint32_t triangle, const Point& p);
  void SplitEdge(std::uint32_t triangle, int edge, const Point& p);
  void Legalize();
  bool FlipIfIllegal(std::uint32_t triangle, int edge);
  void Repoint(std::int32_t triangle, std::int32_t from, std::int32_t to);
  double BoundaryDistance2(const Point& p) const;  // squared, to the nearest boundary edge

  std::vector<Point> points_;
  std::vector<Triangle> triangles_;
  std::vector<EdgeEntry> edges_;
  std::vector<std::array<std::uint32_t, 2>> boundary_;  // flips and splits never touch these
  std::vector<std::array<std::uint32_t, 2>> stack_;  // (triangle, edge) to check
};

}  // namespace engine
