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
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

  // Bumped by every change made through MarkChanged (and the Recalculate calls), so that GPU
  // copies and colliders know when to re-read the arrays.
  std::uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

 private:
  Bounds bounds_;
  std::uint64_t version_ = 1;
};

}  // namespace engine
