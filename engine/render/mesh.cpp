// Mesh: normals from faces, bounds from vertices.
#include "engine/render/mesh.hpp"

#include <atomic>

namespace engine {

// Keeps a mesh's derived data in step with its arrays: normals are summed from the faces, bounds
// are taken from the vertices, and the member functions that change a mesh end by stamping a new
// version from one atomic counter. Callers edit the public arrays first and then recalculate;
// neither recalculation triggers the other.
std::uint64_t Mesh::NextVersion() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uv.clear();
  colors.clear();
  tangents.clear();
  triangles.clear();
  boneIndices.clear();
  boneWeights.clear();
  bounds_ = Bounds{};
  MarkChanged();
}

void AreaWeightedNormals(const Mesh& mesh, std::vector<Vec3>& out) {
  const std::vector<Vec3>& v = mesh.vertices;
  const std::vector<std::uint32_t>& tri = mesh.triangles;
  out.assign(v.size(), Vec3(0.0f));
  // Written as t + 2 because size() - 2 would wrap around for an empty list; one or two leftover
  // indices are ignored.
  for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
    const std::uint32_t a = tri[t], b = tri[t + 1], c = tri[t + 2];
    if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
    // Area-weighted: the cross product's length is twice the triangle's area.
    const Vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
    out[a] += n;
    out[b] += n;
    out[c] += n;
  }
  for (Vec3& n : out) {
    // The threshold keeps a zero sum from being divided by its own length, which would give NaN.
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
}

void Mesh::RecalculateNormals() {
  AreaWeightedNormals(*this, normals);
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = Bounds{};
    MarkChanged();
    return;
  }
  Vec3 lo = vertices[0], hi = vertices[0];
  for (const Vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
  MarkChanged();
}

}  // namespace engine
