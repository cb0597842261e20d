// The mesh a scene object shows: either a shared mesh kept elsewhere (the ground's mesh, owned
// by the code that rebuilds it) or a mesh this filter holds. Template copies share the held mesh
// with the template, as copies of a prefab share its mesh asset.
#pragma once

#include <memory>

#include "engine/render/mesh.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class MeshFilter : public Behaviour<MeshFilter> {
 public:
  MeshFilter() = default;
  explicit MeshFilter(std::shared_ptr<Mesh> mesh) { SetMesh(std::move(mesh)); }

  // What is drawn: the held mesh or the shared one; null when there is none.
  Mesh* mesh() const { return mesh_; }
  // A mesh that lives elsewhere and outlives this filter.
  void SetSharedMesh(Mesh* mesh);
  // A mesh this filter keeps alive (together with the copies made from it).
  void SetMesh(std::shared_ptr<Mesh> mesh);
  // Makes the mesh this filter's own copy, so editing it changes no other object; returns it.
  Mesh* MakeMeshUnique();

 private:
  Mesh* mesh_ = nullptr;
  std::shared_ptr<Mesh> held_;
};

}  // namespace engine
