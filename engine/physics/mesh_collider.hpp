// A collider shaped by a triangle mesh. It is always static (it follows its scene object's
// transform but never carries a rigidbody), which is what ground and scenery need.
//
// SetSharedMesh copies the mesh's triangles, so the mesh may be changed or destroyed right
// after; assign again to pick up later changes. Replacing the mesh every frame is cheap: the
// world swaps the new shape in at its next step, drops the contact points made against the old
// one and wakes the sleeping bodies whose support is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

// The collider's own copy of a mesh's triangles (unscaled, in the object's frame).
struct TriangleData {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle, all valid
};

class MeshCollider final : public Behaviour<MeshCollider, Collider> {
 public:
  // Takes a copy of `mesh`'s triangles (null leaves the collider without a shape). Triangles
  // with an index out of range are dropped with an error in the log.
  void SetSharedMesh(const Mesh* mesh);
  // The mesh last assigned. Only its identity is kept: the collider never reads it again.
  const Mesh* sharedMesh() const { return sharedMesh_; }
  int triangleCount() const;

  // Above 0: the world keeps the mesh as one static piece per cell of a grid of about this size
  // (in the object's units, over the mesh's bounds), so that a new mesh rebuilds, cleans the
  // contacts of and wakes only the cells whose triangles changed; contacts on every other cell
  // carry on. For a ground replaced every frame while an opening moves. 0 (the default): one piece.
  float cellSize() const { return cellSize_; }
  void SetCellSize(float size);

  ColliderShape shape() const override;

 private:
  const Mesh* sharedMesh_ = nullptr;
  std::shared_ptr<TriangleData> triangles_;  // shared by template copies: refilled only when held here alone
  std::shared_ptr<TriangleData> spare_;      // the copy replaced last, refilled by the next assignment
  std::uint64_t version_ = 0;
  float cellSize_ = 0.0f;
};

}  // namespace engine
