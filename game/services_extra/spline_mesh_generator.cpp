// SplineMeshGenerator: profile, rings along the path, and the mesh that joins them.
#include "game/services_extra/spline_mesh_generator.hpp"

#include <cstdint>

#include "game/services_extra/spline_mesh_component.hpp"

namespace Mallow {

// Turns a path component into a triangle mesh in three passes. The authored profile becomes one
// flat model ring, that ring is copied to each stop along the path with the path's position and
// rotation, and the copies are flattened into shared arrays and stitched together. No state is
// kept between calls. Every copy has the model's point count, and the stitching relies on that to
// work out vertex indices.
engine::Mesh& SplineMeshGenerator::GenerateMeshData(const SplineMeshComponent& component, engine::Mesh& mesh) {
  const SplineLoopSet model = CalculateLoopSet(component);
  ExportLoopsetsToMesh(CalculateAllLoopSet(component, model), mesh);
  return mesh;
}

// Builds the ring in the z = 0 plane, centred on x = 0, so a later rotation pivots about the path
// itself. With width 4 and height 2, key (0.25, 0.5) becomes the point (-1, 1, 0).
SplineLoopSet SplineMeshGenerator::CalculateLoopSet(const SplineMeshComponent& component) {
  SplineLoopSet ring;
  ring.positions.reserve(component.shape.size());
  ring.normals.reserve(component.shape.size());
  ring.uvs.reserve(component.shape.size());
  for (const ShapeKey& key : component.shape) {
    ring.positions.emplace_back((key.time - 0.5f) * component.splineWidth, key.value * component.splineHeight, 0.0f);
    ring.normals.emplace_back(0.0f, 1.0f, 0.0f);
    ring.uvs.emplace_back(key.time - 0.5f, 0.5f);
  }
  return ring;
}

// With length 1 and density 0.4 the rings sit at 0, 0.4, 0.8 and 1, so the last gap may be shorter
// than the rest.
std::vector<SplineLoopSet> SplineMeshGenerator::CalculateAllLoopSet(const SplineMeshComponent& component,
                                                                    const SplineLoopSet& model) {
  std::vector<SplineLoopSet> rings;
  const engine::Vec3 noOffset(0.0f);
  // A step that is not positive would never reach the end.
  const bool walk = component.splineDensity > 0.0f;
  for (float d = 0.0f; walk && d < component.totalDistance; d += component.splineDensity) {
    const NodePoint p = component.GetPoint(d, noOffset);
    rings.push_back(CalculateLoopSetPosition(model, p.position, p.rotation));
  }
  // Placed outside the loop, so even a path of length 0 yields one ring.
  const NodePoint end = component.GetPoint(component.totalDistance, noOffset);
  rings.push_back(CalculateLoopSetPosition(model, end.position, end.rotation));
  return rings;
}

SplineLoopSet SplineMeshGenerator::CalculateLoopSetPosition(const SplineLoopSet& model, const engine::Vec3& offset,
                                                            const engine::Quat& rotation) {
  SplineLoopSet ring;
  ring.positions.reserve(model.positions.size());
  // Rotation comes before the offset; the other way round, the point would swing about the world
  // origin.
  for (const engine::Vec3& p : model.positions) ring.positions.push_back(rotation * p + offset);
  ring.normals.assign(model.normals.size(), rotation * engine::Vec3(0.0f, 1.0f, 0.0f));
  ring.uvs = model.uvs;
  return ring;
}

void SplineMeshGenerator::ExportLoopsetsToMesh(const std::vector<SplineLoopSet>& rings, engine::Mesh& mesh) {
  if (rings.empty()) return;
  const std::size_t k = rings.front().positions.size();
  std::vector<engine::Vec3> vertices, normals;
  std::vector<engine::Vec2> uvs;
  vertices.reserve(rings.size() * k);
  normals.reserve(rings.size() * k);
  uvs.reserve(rings.size() * k);
  for (const SplineLoopSet& ring : rings) {
    vertices.insert(vertices.end(), ring.positions.begin(), ring.positions.end());
    normals.insert(normals.end(), ring.normals.begin(), ring.normals.end());
    uvs.insert(uvs.end(), ring.uvs.begin(), ring.uvs.end());
  }
  std::vector<std::uint32_t> triangles;
  // k is unsigned, so k - 1 would wrap for an empty profile.
  if (k >= 2) triangles.reserve((rings.size() - 1) * (k - 1) * 6);
  for (std::size_t r = 1; r < rings.size(); ++r) {
    const auto a = static_cast<std::uint32_t>((r - 1) * k);
    const auto b = static_cast<std::uint32_t>(r * k);
    for (std::uint32_t p = 0; p + 1 < k; ++p) {
      // With 3 points a ring, r = 1 and p = 0 give a = 0 and b = 3: triangles (0, 3, 1) and (3, 4,
      // 1).
      triangles.insert(triangles.end(), {a + p, b + p, a + p + 1});
      triangles.insert(triangles.end(), {b + p, b + p + 1, a + p + 1});
    }
  }
  mesh.Clear();
  mesh.vertices = std::move(vertices);
  mesh.normals = std::move(normals);
  mesh.uv = std::move(uvs);
  mesh.triangles = std::move(triangles);
  // Both recalculations take no arguments and work from the mesh's own arrays, so these must be
  // filled first.
  mesh.RecalculateBounds();
  mesh.RecalculateNormals();
}

}  // namespace Mallow
