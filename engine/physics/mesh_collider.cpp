// MeshCollider: its own copy of a mesh's triangles, handed to the world as a static shape.
#include "engine/physics/mesh_collider.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

void MeshCollider::SetSharedMesh(const Mesh* mesh) {
  sharedMesh_ = mesh;
  if (!mesh) {
    triangles_.reset();
  } else {
    // The copy replaced last time is filled again when nothing else holds it (template copies
    // share theirs), so a mesh replaced every frame reuses the two copies' memory.
    std::shared_ptr<TriangleData> data = std::move(spare_);
    if (!data || data.use_count() != 1) data = std::make_shared<TriangleData>();
    data->vertices = mesh->vertices;
    data->indices.clear();
    data->indices.reserve(mesh->triangles.size());
    const std::size_t n = mesh->vertices.size();
    std::size_t dropped = 0;
    for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
      const std::uint32_t a = mesh->triangles[t], b = mesh->triangles[t + 1], c = mesh->triangles[t + 2];
      if (a >= n || b >= n || c >= n) {
        ++dropped;
        continue;
      }
      data->indices.insert(data->indices.end(), {a, b, c});
    }
    if (dropped > 0 || mesh->triangles.size() % 3 != 0)
      log::Error("MeshCollider on \"" + (sceneObject() ? sceneObject()->name() : std::string("?")) +
                 "\": mesh \"" + mesh->name + "\" has " + std::to_string(dropped) +
                 " triangles with indices out of range or a partial triangle; they were dropped");
    spare_ = std::move(triangles_);
    triangles_ = std::move(data);
  }
  ++version_;
  ShapeChanged();
}

void MeshCollider::SetCellSize(float size) {
  const float next = size > 0.0f && size < 3.4e38f ? size : 0.0f;
  if (next == cellSize_) return;
  cellSize_ = next;
  ShapeChanged();
}

int MeshCollider::triangleCount() const {
  return triangles_ ? static_cast<int>(triangles_->indices.size() / 3) : 0;
}

ColliderShape MeshCollider::shape() const {
  ColliderShape d;
  d.kind = ShapeKind::Mesh;
  d.mesh = triangles_.get();
  d.meshVersion = version_;
  d.cellSize = cellSize_;
  return d;
}

}  // namespace engine
