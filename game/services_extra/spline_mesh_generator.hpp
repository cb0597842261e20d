// Sweeps a SplineMeshComponent's cross-section along its path into a mesh: one ring of profile
// points every splineDensity along the path (and one at its end), turned to the path's rotation
// there, consecutive rings joined by two triangles per pair of neighbouring points.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace Mallow {

class SplineMeshComponent;

// One ring: one entry per profile point in each array.
struct SplineLoopSet {
  std::vector<engine::Vec3> positions;
  std::vector<engine::Vec3> normals;
  std::vector<engine::Vec2> uvs;
};

class SplineMeshGenerator {
 public:
  SplineMeshGenerator() = delete;

  // Fills `mesh` with the swept mesh and returns it (left untouched when there are no rings).
  static engine::Mesh& GenerateMeshData(const SplineMeshComponent& component, engine::Mesh& mesh);
  // The rings along the path: at 0, then every splineDensity (summed) while short of the path's
  // length, and one last at the length itself. A density that is not positive places only the last.
  static std::vector<SplineLoopSet> CalculateAllLoopSet(const SplineMeshComponent& component,
                                                        const SplineLoopSet& model);
  // The model ring turned by `rotation` and moved by `offset`; its normal is the turned up
  // vector, its uvs the model's.
  static SplineLoopSet CalculateLoopSetPosition(const SplineLoopSet& model, const engine::Vec3& offset,
                                                const engine::Quat& rotation);


 private:
  // The profile: per shape key (time, value), the point ((time - 0.5) x width, value x height, 0),
  // normal up, uv (time - 0.5, 0.5).
  static SplineLoopSet CalculateLoopSet(const SplineMeshComponent& component);
  static void ExportLoopsetsToMesh(const std::vector<SplineLoopSet>& rings, engine::Mesh& mesh);
};

}  // namespace Mallow
