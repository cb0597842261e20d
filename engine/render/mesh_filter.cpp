// MeshFilter: shared or held meshes.
#include "engine/render/mesh_filter.hpp"

namespace engine {

// Tracks one drawn mesh through a raw pointer, with held_ empty for shared meshes, so
// MakeMeshUnique copies unless this filter is the sole owner.
void MeshFilter::SetSharedMesh(Mesh* mesh) {
  held_.reset();
  mesh_ = mesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
  held_ = std::move(mesh);
  mesh_ = held_.get();
}

Mesh* MeshFilter::MakeMeshUnique() {
  if (!mesh_) return nullptr;
  if (held_ && held_.use_count() == 1) return mesh_;
  SetMesh(std::make_shared<Mesh>(*mesh_));
  return mesh_;
}

}  // namespace engine
