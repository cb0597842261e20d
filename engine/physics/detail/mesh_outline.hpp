// What a triangle mesh's swap needs to know about it: whether it is flat, and its boundary
// edges (those used by one triangle only). Two flat meshes in one plane cover the same ground
// everywhere outside the box of the boundary edges that one has and the other lacks, which
// lets a rebuilt ground wake only the bodies near what changed.
#pragma once

#include <array>
#include <vector>

#include <LinearMath/btVector3.h>

namespace engine::physics_detail {

struct MeshOutline {
  using Edge = std::array<float, 6>;  // its two end points, the smaller one first
  bool planar = false;
  btVector3 normal{0, 0, 0};  // unit, when planar
  btScalar offset = 0;        // normal . x on the plane
  std::vector<Edge> boundary;  // sorted
};

MeshOutline DescribeOutline(const std::vector<btVector3>& vertices, const std::vector<int>& indices);
// The same into `out`, with `edges` as working memory; both keep their memory between calls.
void DescribeOutline(const std::vector<btVector3>& vertices, const std::vector<int>& indices, MeshOutline& out,
                     std::vector<MeshOutline::Edge>& edges);

// The box (in the meshes' frame) outside which `before` and `after` cover the same surface.
// False when that cannot be told (either is not flat, or they lie in different planes).
bool ChangedRegion(const MeshOutline& before, const MeshOutline& after, btVector3& lo, btVector3& hi);

}  // namespace engine::physics_detail
