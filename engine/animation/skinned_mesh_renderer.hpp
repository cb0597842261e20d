// A mesh deformed by a skeleton: each vertex follows up to four bones by its weights
// (linear-blend skinning). BakeMesh writes the current pose into a plain mesh.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class SkinnedMeshRenderer : public Behaviour<SkinnedMeshRenderer> {
 public:
  // The mesh in bind pose, with boneIndices and boneWeights per vertex (indices into `bones`).
  std::shared_ptr<const Mesh> sharedMesh;
  // The bones the mesh's indices name; template copies point at the copied skeleton.
  std::vector<Transform*> bones;
  // Per bone, the matrix from this renderer's space into the bone's space in the bind pose.
  std::vector<Mat4> bindPoses;
  // The skeleton's top bone (for bounds and culling); copies point into the copy.
  Transform* rootBone = nullptr;

  // Sets bindPoses from the bones' current placement (call with the figure in its bind pose).
  void CaptureBindPoses();

  // Writes the posed mesh into `out`, in this renderer's local space: vertices and normals and
  // tangents skinned (tangent w kept), uv, colours and triangles copied, no bone data, bounds
  // recalculated. A vertex's weights are taken relative to their sum over the bones that exist;
  // a vertex without weights (or without bone data at all) keeps its bind position. Without a
  // mesh, `out` is cleared and an error logged; when bindPoses does not match bones, an error is
  // logged and the mesh is written unposed. `out`'s arrays are reused, so baking every frame into
  // one mesh allocates nothing.
  void BakeMesh(Mesh& out) const;

  void OnCloned(const CloneMap& map) override;

 private:
  mutable std::vector<Mat4> skin_;    // per bone: bind space -> renderer space, this bake
  mutable std::vector<Mat3> normal_;  // per bone: the inverse transpose, for normals
};

}  // namespace engine
