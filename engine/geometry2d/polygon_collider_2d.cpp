// PolygonCollider2D: paths, and the mesh of their shape placed by the object's transform.
#include "engine/geometry2d/polygon_collider_2d.hpp"

#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
// Keeps closed paths in the object's own coordinates and builds a mesh from them. The CreateMesh
// overloads all end in the one that takes both a mesh and a triangulator: there ShapePaths applies
// the transform, TriangulateShape turns the placed paths into triangles and FillShapeMesh writes
// them to the mesh. Errors are logged with a prefix that names the scene object, then returned as
// false or null.
std::string Where(const SceneBehaviour& b) {
  return "PolygonCollider2D on \"" + (b.sceneObject() ? b.sceneObject()->name() : std::string("?")) + "\"";
}
}  // namespace

void PolygonCollider2D::SetPathCount(int count) { paths_.resize(count > 0 ? static_cast<std::size_t>(count) : 0); }

const Path2D& PolygonCollider2D::GetPath(int index) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const Path2D kEmpty;
  if (index < 0 || index >= pathCount()) {
    log::Error(Where(*this) + ": no path " + std::to_string(index) + " (it has " + std::to_string(pathCount()) + ")");
    return kEmpty;
  }
  return paths_[static_cast<std::size_t>(index)];
}

bool PolygonCollider2D::SetPath(int index, std::span<const Vec2> points) {
  if (index < 0 || index >= pathCount()) {
    log::Error(Where(*this) + ": cannot set path " + std::to_string(index) + " of " + std::to_string(pathCount()) +
               "; set the path count first");
    return false;
  }
  paths_[static_cast<std::size_t>(index)].assign(points.begin(), points.end());
  return true;
}

void PolygonCollider2D::SetPoints(std::span<const Vec2> points) {
  // After a path count of 0 there is no front path to assign to. Other paths, the holes, are left
  // as they are.
  if (paths_.empty()) paths_.resize(1);
  paths_.front().assign(points.begin(), points.end());
}

std::vector<Path2D> PolygonCollider2D::ShapePaths(bool useBodyPosition, bool useBodyRotation) const {
  std::vector<Path2D> out;
  ShapePaths(useBodyPosition, useBodyRotation, out);
  return out;
}

void PolygonCollider2D::ShapePaths(bool useBodyPosition, bool useBodyRotation, std::vector<Path2D>& out) const {
  // These defaults change nothing, so a collider without a scene object yields its paths as
  // authored.
  Vec3 scale(1.0f), position(0.0f);
  Quat rotation = QuatIdentity();
  if (const SceneObject* o = sceneObject()) {
    const Transform& t = o->transform();
    scale = t.lossyScale();
    if (useBodyRotation) rotation = t.rotation();
    if (useBodyPosition) position = t.position();
  }
  out.resize(paths_.size());
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    out[i].clear();
    out[i].reserve(paths_[i].size());
    for (const Vec2& p : paths_[i]) {
      // Scale first, then rotation, then position: (1, 0) at scale 200, turned 90 degrees about z
      // and placed at (5, 0), goes to (200, 0), (0, 200) and (5, 200). The z of the result is
      // dropped.
      const Vec3 q = rotation * Vec3(p.x * scale.x, p.y * scale.y, 0.0f) + position;
      out[i].emplace_back(q.x, q.y);
    }
  }
}

std::unique_ptr<Mesh> PolygonCollider2D::CreateMesh(bool useBodyPosition, bool useBodyRotation) const {
  return CreateMesh(useBodyPosition, useBodyRotation, DefaultTriangulator());
}

std::unique_ptr<Mesh> PolygonCollider2D::CreateMesh(bool useBodyPosition, bool useBodyRotation,
                                                    Triangulator& triangulator) const {
  auto mesh = std::make_unique<Mesh>();
  if (!CreateMesh(*mesh, useBodyPosition, useBodyRotation, triangulator)) return nullptr;
  return mesh;
}

bool PolygonCollider2D::CreateMesh(Mesh& out, bool useBodyPosition, bool useBodyRotation) const {
  return CreateMesh(out, useBodyPosition, useBodyRotation, DefaultTriangulator());
}

bool PolygonCollider2D::CreateMesh(Mesh& out, bool useBodyPosition, bool useBodyRotation,
                                   Triangulator& triangulator) const {
  // The paths and triangles of the last build, kept for their memory (one set per thread; a
  // build started from inside the triangulator gets its own).
  struct Buffers {
    std::vector<Path2D> paths;
    Triangulation triangles;
    bool inUse = false;
  };
  thread_local Buffers reused;
  Buffers fresh;
  // A nested build on the same thread would otherwise overwrite the paths that the outer one is
  // still triangulating.
  Buffers& b = reused.inUse ? fresh : reused;
  struct InUse {
    bool& flag;
    bool was;
    explicit InUse(bool& f) : flag(f), was(f) { flag = true; }
    // Puts back the earlier value instead of false: when a nested build ends, the outer one still
    // needs its buffers marked as taken.
    ~InUse() { flag = was; }
  } inUse(reused.inUse);

  std::string error;
  ShapePaths(useBodyPosition, useBodyRotation, b.paths);
  // Nothing has been written to `out` up to here, so a failure keeps the mesh's previous contents.
  if (!TriangulateShape(b.paths, triangulator, b.triangles, error, cellSize_)) {
    log::Error(Where(*this) + ": cannot build a mesh of its shape: " + error);
    return false;
  }
  // Assigned in place, so a name of the same length or shorter reuses the string's memory.
  out.name.assign(sceneObject() ? std::string_view(sceneObject()->name()) : std::string_view("shape"));
  out.name.append(" mesh");
  FillShapeMesh(b.triangles, out);
  return true;
}

}  // namespace engine
