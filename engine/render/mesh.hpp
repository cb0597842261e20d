// A triangle mesh in CPU memory: the shape that renderers draw and mesh colliders collide with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
};

class Mesh {
 public:
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<Vec4> colors;
  std::vector<Vec4> tangents;
  std::vector<std::uint32_t> triangles;  // three indices per triangle
  // Optional skinning data: up to four bones per vertex.
  std::vector<glm::ivec4> boneIndices;
  std::vector<Vec4> boneWeights;

  std::string name;

  void Clear();
  // Normals from the faces (AreaWeightedNormals), stored in `normals`.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

  // Changed by every change made through MarkChanged (and the Recalculate calls), so that GPU
  // copies and colliders know when to re-read the arrays. Versions grow and are unique across
  // meshes, so a cache keyed by a mesh's address also sees a new mesh at a reused address.
  std::uint64_t version() const { return version_; }
  void MarkChanged() { version_ = NextVersion(); }

 private:
  static std::uint64_t NextVersion();

  Bounds bounds_;
  std::uint64_t version_ = NextVersion();
};

// Area-weighted vertex normals of `mesh`'s triangles, written into `out` (one per vertex; a
// vertex on no triangle, or only on ones of no area, gets +y). Triangles that index past the
// vertices are passed over. The renderer uses it for meshes that came without normals.
void AreaWeightedNormals(const Mesh& mesh, std::vector<Vec3>& out);

}  // namespace engine
