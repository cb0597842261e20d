// Shape -> Clipper difference on the integer grid -> triangulator -> mesh.
#include "engine/geometry2d/shape_mesh.hpp"

#include <clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>

#include "engine/geometry2d/delaunay_refiner.hpp"

namespace engine {

namespace {

// Beyond this Clipper switches to 128-bit arithmetic and, further on, refuses the point.
constexpr double kMaxGridCoordinate = 4.0e15;

bool ToGrid(const Path2D& path, ClipperLib::Path& out, std::string& error) {
  out.clear();
  out.reserve(path.size());
  for (const Vec2& p : path) {
    const double x = double(p.x) * kShapeGridScale, y = double(p.y) * kShapeGridScale;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      error = "a path point is not a finite number";
      return false;
    }
    if (std::fabs(x) > kMaxGridCoordinate || std::fabs(y) > kMaxGridCoordinate) {
      error = "a path point lies too far from the origin";
      return false;
    }
    out.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x)), static_cast<ClipperLib::cInt>(std::llround(y)));
  }
  return true;
}

double Cross(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A cut cell gets interior points every this fraction of its width and height.
constexpr int kCutCellDivisions = 4;

// The working buffers of a triangulation, kept from call to call so that a shape rebuilt every
// frame reuses their memory (and Clipper's own lists) instead of allocating them again.
struct ShapeBuffers {
  ClipperLib::Clipper clipper;
  ClipperLib::Path grid;
  ClipperLib::Paths solution;
  ClipperLib::Path outline;  // path 0 on the grid, for the cells' bounds
  ClipperLib::Paths cellSolution;
  ClipperLib::Path cellRect;
  std::vector<ClipperLib::cInt> xs, ys;  // the cell lines
  std::vector<std::vector<glm::dvec2>> contours;
  std::vector<std::vector<glm::dvec2>> spareContours;  // set aside with their capacity
  std::vector<std::uint8_t> crossed;                    // per cell: an edge of the region crosses it
  std::vector<std::array<ClipperLib::cInt, 4>> pathBoxes;  // per solution path: x0, y0, x1, y1
  Triangulation raw;
  Triangulation cellRaw;
  DelaunayRefiner refiner;
  bool inUse = false;
};

// Copies Clipper's paths into the triangulator's contours, keeping the contours' memory.
void ToContours(const ClipperLib::Paths& paths, ShapeBuffers& buffers) {
  std::vector<std::vector<glm::dvec2>>& contours = buffers.contours;
  while (contours.size() > paths.size()) {
    buffers.spareContours.push_back(std::move(contours.back()));
    contours.pop_back();
  }
  while (contours.size() < paths.size()) {
    if (buffers.spareContours.empty()) {
      contours.emplace_back();
    } else {
      contours.push_back(std::move(buffers.spareContours.back()));
      buffers.spareContours.pop_back();
    }
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    contours[i].clear();
    contours[i].reserve(paths[i].size());
    for (const ClipperLib::IntPoint& p : paths[i]) contours[i].emplace_back(double(p.X), double(p.Y));
  }
}

void Append(const Triangulation& part, Triangulation& all) {
  const auto base = static_cast<std::uint32_t>(all.vertices.size());
  all.vertices.insert(all.vertices.end(), part.vertices.begin(), part.vertices.end());
  for (std::uint32_t i : part.indices) all.indices.push_back(base + i);
}

// The cells [first, last] of the lines `at` whose open inside meets the closed range [lo, hi];
// false when there are none.
bool CellRange(const std::vector<ClipperLib::cInt>& at, ClipperLib::cInt lo, ClipperLib::cInt hi, std::size_t& first,
               std::size_t& last) {
  const std::size_t cells = at.size() - 1;
  // The first cell whose right line lies beyond lo, then on while the left line lies before hi.
  std::size_t i = static_cast<std::size_t>(std::upper_bound(at.begin() + 1, at.end(), lo) - (at.begin() + 1));
  if (i >= cells) return false;
  if (lo == hi) {
    if (!(at[i] < lo)) return false;  // on a cell line (or before the first): in no cell's inside
    first = last = i;
    return true;
  }
  if (at[i] >= hi) return false;
  std::size_t j = i;
  while (j + 1 < cells && at[j + 1] < hi) ++j;
  first = i;
  last = j;
  return true;
}

// The region `solution` cut along a grid of cells: see TriangulateShape.
bool TriangulateByCells(const ClipperLib::Path& outline, const ClipperLib::Paths& solution, double cellSize,
                        Triangulator& triangulator, ShapeBuffers& buffers, std::string& error) {
  ClipperLib::cInt minX = outline.front().X, maxX = minX, minY = outline.front().Y, maxY = minY;
  for (const ClipperLib::IntPoint& p : outline) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  const double step = cellSize * kShapeGridScale;
  auto count = [&](ClipperLib::cInt extent) {
    return static_cast<std::size_t>(std::clamp(std::llround(double(extent) / step), 1LL, 4096LL));
  };
  const std::size_t nx = count(maxX - minX), ny = count(maxY - minY);
  std::vector<ClipperLib::cInt>& xs = buffers.xs;
  std::vector<ClipperLib::cInt>& ys = buffers.ys;
  xs.resize(nx + 1);
  ys.resize(ny + 1);
  for (std::size_t i = 0; i <= nx; ++i) xs[i] = minX + static_cast<ClipperLib::cInt>((__int128(maxX - minX) * i) / nx);
  for (std::size_t j = 0; j <= ny; ++j) ys[j] = minY + static_cast<ClipperLib::cInt>((__int128(maxY - minY) * j) / ny);

  // Mark the cells that an edge of the region passes through (by the edge's box: a little more
  // than needed for a slanted edge, which only costs a clip).
  std::vector<std::uint8_t>& crossed = buffers.crossed;
  crossed.assign(nx * ny, 0);
  std::vector<std::array<ClipperLib::cInt, 4>>& boxes = buffers.pathBoxes;
  boxes.clear();
  for (const ClipperLib::Path& path : solution) {
    std::array<ClipperLib::cInt, 4> box{0, 0, -1, -1};  // empty for an empty path
    if (!path.empty()) box = {path.front().X, path.front().Y, path.front().X, path.front().Y};
    for (std::size_t k = 0; k < path.size(); ++k) {
      box = {std::min(box[0], path[k].X), std::min(box[1], path[k].Y), std::max(box[2], path[k].X),
             std::max(box[3], path[k].Y)};
      const ClipperLib::IntPoint& a = path[k];
      const ClipperLib::IntPoint& b = path[(k + 1) % path.size()];
      std::size_t i0, i1, j0, j1;
      if (!CellRange(xs, std::min(a.X, b.X), std::max(a.X, b.X), i0, i1)) continue;
      if (!CellRange(ys, std::min(a.Y, b.Y), std::max(a.Y, b.Y), j0, j1)) continue;
      for (std::size_t j = j0; j <= j1; ++j)
        for (std::size_t i = i0; i <= i1; ++i) crossed[j * nx + i] = 1;
    }
    boxes.push_back(box);
  }

  Triangulation& raw = buffers.raw;
  raw.Clear();
  ClipperLib::Path& rect = buffers.cellRect;
  for (std::size_t j = 0; j < ny; ++j) {
    for (std::size_t i = 0; i < nx; ++i) {
      const ClipperLib::cInt x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
      if (!crossed[j * nx + i]) {
        // Wholly inside or wholly outside: its middle tells (even-odd over the region's paths).
        const ClipperLib::IntPoint mid((x0 + x1) / 2, (y0 + y1) / 2);
        // A path whose box leaves the middle out cannot hold it (nor pass through it).
        int inside = 0;
        for (std::size_t k = 0; k < solution.size(); ++k) {
          const std::array<ClipperLib::cInt, 4>& box = boxes[k];
          if (mid.X < box[0] || mid.Y < box[1] || mid.X > box[2] || mid.Y > box[3]) continue;
          inside ^= ClipperLib::PointInPolygon(mid, solution[k]) != 0 ? 1 : 0;
        }
        if (!inside) continue;
        const auto v = static_cast<std::uint32_t>(raw.vertices.size());
        raw.vertices.insert(raw.vertices.end(), {glm::dvec2(double(x0), double(y0)), glm::dvec2(double(x1), double(y0)),
                                                 glm::dvec2(double(x1), double(y1)), glm::dvec2(double(x0), double(y1))});
        raw.indices.insert(raw.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
        continue;
      }
      rect.assign({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
      try {
        buffers.clipper.Clear();
        buffers.clipper.AddPaths(solution, ClipperLib::ptSubject, true);
        buffers.clipper.AddPath(rect, ClipperLib::ptClip, true);
        if (!buffers.clipper.Execute(ClipperLib::ctIntersection, buffers.cellSolution, ClipperLib::pftNonZero,
                                     ClipperLib::pftNonZero)) {
          error = "the polygon intersection with a cell failed";
          return false;
        }
      } catch (const std::exception& e) {
        error = std::string("the polygon intersection with a cell failed: ") + e.what();
        return false;
      }
      buffers.clipper.Clear();
      if (buffers.cellSolution.empty()) continue;
      ToContours(buffers.cellSolution, buffers);
      if (!triangulator.Triangulate(buffers.contours, buffers.cellRaw, error)) return false;
      // The triangulator fans out from a few vertices; points inside the cell and Delaunay flips
      // make triangles about a quarter of the cell across. A cell the refiner cannot take (a
      // crossing off the grid) keeps the triangulator's triangles.
      buffers.refiner.Refine(buffers.cellRaw, {x0, y0, x1, y1}, kCutCellDivisions);
      Append(buffers.cellRaw, raw);
    }
  }
  return true;
}

bool Triangulate(const std::vector<Path2D>& paths, Triangulator& triangulator, Triangulation& out,
                 std::string& error, double cellSize, ShapeBuffers& buffers) {
  buffers.clipper.Clear();
  ClipperLib::Path& grid = buffers.grid;
  ClipperLib::Paths& solution = buffers.solution;
  try {
    ClipperLib::Clipper& clipper = buffers.clipper;
    if (!ToGrid(paths.front(), grid, error)) return false;
    clipper.AddPath(grid, ClipperLib::ptSubject, true);
    if (cellSize > 0.0) buffers.outline = grid;
    for (std::size_t i = 1; i < paths.size(); ++i) {
      if (paths[i].size() < 3) continue;
      if (!ToGrid(paths[i], grid, error)) return false;
      clipper.AddPath(grid, ClipperLib::ptClip, true);
    }
    if (!clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
      error = "the polygon difference failed";
      return false;
    }
  } catch (const std::exception& e) {
    error = std::string("the polygon difference failed: ") + e.what();
    return false;
  }
  buffers.clipper.Clear();  // the paths added are not kept past the call
  if (solution.empty()) return true;

  // The grid's integers go to the triangulator as they are (exact in doubles), then back.
  Triangulation& raw = buffers.raw;
  if (cellSize > 0.0) {
    if (!TriangulateByCells(buffers.outline, solution, cellSize, triangulator, buffers, error)) return false;
  } else {
    ToContours(solution, buffers);
    if (!triangulator.Triangulate(buffers.contours, raw, error)) return false;
  }

  out.vertices.reserve(raw.vertices.size());
  for (const glm::dvec2& v : raw.vertices) out.vertices.push_back(v / kShapeGridScale);
  out.indices.reserve(raw.indices.size());
  for (std::size_t t = 0; t + 2 < raw.indices.size(); t += 3) {
    std::uint32_t a = raw.indices[t], b = raw.indices[t + 1], c = raw.indices[t + 2];
    if (a >= raw.vertices.size() || b >= raw.vertices.size() || c >= raw.vertices.size()) {
      error = "the triangulator returned an index out of range";
      out.Clear();
      return false;
    }
    const double twiceArea = Cross(raw.vertices[a], raw.vertices[b], raw.vertices[c]);
    if (twiceArea == 0.0) continue;    // a sliver along collinear points covers nothing
    if (twiceArea > 0.0) std::swap(b, c);  // clockwise seen from +z
    out.indices.insert(out.indices.end(), {a, b, c});
  }
  return true;
}

}  // namespace

bool TriangulateShape(const std::vector<Path2D>& paths, Triangulator& triangulator,
                      Triangulation& out, std::string& error, double cellSize) {
  out.Clear();
  if (paths.empty() || paths.front().size() < 3) return true;  // no outline, no region
  // One set of buffers per thread; a triangulator that triangulates a shape of its own from
  // inside the call gets fresh ones.
  thread_local ShapeBuffers reused;
  if (reused.inUse) {
    ShapeBuffers fresh;
    return Triangulate(paths, triangulator, out, error, cellSize, fresh);
  }
  struct InUse {
    bool& flag;
    explicit InUse(bool& f) : flag(f) { flag = true; }
    ~InUse() { flag = false; }
  } inUse(reused.inUse);
  return Triangulate(paths, triangulator, out, error, cellSize, reused);
}

void FillShapeMesh(const Triangulation& t, Mesh& mesh) {
  mesh.Clear();
  mesh.vertices.reserve(t.vertices.size());
  mesh.uv.reserve(t.vertices.size());
  for (const glm::dvec2& v : t.vertices) {
    mesh.vertices.emplace_back(float(v.x), float(v.y), 0.0f);
    mesh.uv.emplace_back(float(v.x), float(v.y));
  }
  mesh.normals.assign(t.vertices.size(), Vec3(0.0f, 0.0f, -1.0f));
  mesh.triangles = t.indices;
  mesh.RecalculateBounds();
}

double TriangulationArea(const Triangulation& t) {
  double area = 0.0;
  for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3)
    area += std::fabs(Cross(t.vertices[t.indices[i]], t.vertices[t.indices[i + 1]], t.vertices[t.indices[i + 2]])) * 0.5;
  return area;
}

}  // namespace engine
