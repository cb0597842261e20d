// PolygonCollider2D: paths, and the mesh of their shape placed by the object's transform.
#include "engine/geometry2d/polygon_collider_2d.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
std::string Where(const SceneBehaviour& b) {
  return "PolygonCollider2D on \"" + (b.sceneObject() ? b.sceneObject()->name() : std::string("?")) + "\"";
}
}  // namespace

void PolygonCollider2D::SetPathCount(int count) { paths_.resize(count > 0 ? static_cast<std::size_t>(count) : 0); }

const Path2D& PolygonCollider2D::GetPath(int index) const {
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
  if (paths_.empty()) paths_.resize(1);
  paths_.front().assign(points.begin(), points.end());
}

std::vector<Path2D> PolygonCollider2D::ShapePaths(bool useBodyPosition, bool useBodyRotation) const {
  Vec3 scale(1.0f), position(0.0f);
  Quat rotation = QuatIdentity();
  if (const SceneObject* o = sceneObject()) {
    const Transform& t = o->transform();
    scale = t.lossyScale();
    if (useBodyRotation) rotation = t.rotation();
    if (useBodyPosition) position = t.position();
  }
  std::vector<Path2D> out(paths_.size());
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    out[i].reserve(paths_[i].size());
    for (const Vec2& p : paths_[i]) {
      const Vec3 q = rotation * Vec3(p.x * scale.x, p.y * scale.y, 0.0f) + position;
      out[i].emplace_back(q.x, q.y);
    }
  }
  return out;
}

std::unique_ptr<Mesh> PolygonCollider2D::CreateMesh(bool useBodyPosition, bool useBodyRotation) const {
  return CreateMesh(useBodyPosition, useBodyRotation, DefaultTriangulator());
}

std::unique_ptr<Mesh> PolygonCollider2D::CreateMesh(bool useBodyPosition, bool useBodyRotation,
                                                    Triangulator& triangulator) const {
  Triangulation triangles;
  std::string error;
  if (!TriangulateShape(ShapePaths(useBodyPosition, useBodyRotation), triangulator, triangles, error)) {
    log::Error(Where(*this) + ": cannot build a mesh of its shape: " + error);
    return nullptr;
  }
  auto mesh = std::make_unique<Mesh>();
  mesh->name = (sceneObject() ? sceneObject()->name() : std::string("shape")) + " mesh";
  FillShapeMesh(triangles, *mesh);
  return mesh;
}

}  // namespace engine
