// Shape -> Clipper difference on the integer grid -> triangulator -> mesh.
#include "engine/geometry2d/shape_mesh.hpp"

#include <clipper.hpp>

#include <cmath>
#include <exception>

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

// The working buffers of a triangulation, kept from call to call so that a shape rebuilt every
// frame reuses their memory (and Clipper's own lists) instead of allocating them again.
struct ShapeBuffers {
  ClipperLib::Clipper clipper;
  ClipperLib::Path grid;
  ClipperLib::Paths solution;
  std::vector<std::vector<glm::dvec2>> contours;
  std::vector<std::vector<glm::dvec2>> spareContours;  // set aside with their capacity
  Triangulation raw;
  bool inUse = false;
};

bool Triangulate(const std::vector<Path2D>& paths, Triangulator& triangulator, Triangulation& out,
                 std::string& error, ShapeBuffers& buffers) {
  buffers.clipper.Clear();
  ClipperLib::Path& grid = buffers.grid;
  ClipperLib::Paths& solution = buffers.solution;
  try {
    ClipperLib::Clipper& clipper = buffers.clipper;
    if (!ToGrid(paths.front(), grid, error)) return false;
    clipper.AddPath(grid, ClipperLib::ptSubject, true);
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
  // Contours the list no longer needs wait in the spares with their capacity.
  std::vector<std::vector<glm::dvec2>>& contours = buffers.contours;
  while (contours.size() > solution.size()) {
    buffers.spareContours.push_back(std::move(contours.back()));
    contours.pop_back();
  }
  while (contours.size() < solution.size()) {
    if (buffers.spareContours.empty()) {
      contours.emplace_back();
    } else {
      contours.push_back(std::move(buffers.spareContours.back()));
      buffers.spareContours.pop_back();
    }
  }
  for (std::size_t i = 0; i < solution.size(); ++i) {
    contours[i].clear();
    contours[i].reserve(solution[i].size());
    for (const ClipperLib::IntPoint& p : solution[i]) contours[i].emplace_back(double(p.X), double(p.Y));
  }
  Triangulation& raw = buffers.raw;
  if (!triangulator.Triangulate(contours, raw, error)) return false;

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
                      Triangulation& out, std::string& error) {
  out.Clear();
  if (paths.empty() || paths.front().size() < 3) return true;  // no outline, no region
  // One set of buffers per thread; a triangulator that triangulates a shape of its own from
  // inside the call gets fresh ones.
  thread_local ShapeBuffers reused;
  if (reused.inUse) {
    ShapeBuffers fresh;
    return Triangulate(paths, triangulator, out, error, fresh);
  }
  struct InUse {
    bool& flag;
    explicit InUse(bool& f) : flag(f) { flag = true; }
    ~InUse() { flag = false; }
  } inUse(reused.inUse);
  return Triangulate(paths, triangulator, out, error, reused);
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
