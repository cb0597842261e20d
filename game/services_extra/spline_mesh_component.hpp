// A path of nodes joined by quadratic Bezier segments, and the settings of the mesh swept along
// it (SplineMeshGenerator builds it). An authoring aid: it does nothing by itself at run time.
// The segment lengths and the path's length are authored, not measured.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace Mallow {

struct SplineNode {
  engine::Transform* nodeTransform = nullptr;  // a segment's start point and the path's rotation there
  engine::Transform* controlPoint = nullptr;   // the Bezier control point of the segment from this node
  float distanceToNextNode = 0.0f;             // authored: the length of the segment to the next node
};

struct NodePoint {
  engine::Vec3 position{0.0f};  // world space
  engine::Quat rotation = engine::QuatIdentity();
};

// One key of the cross-section curve: a profile point at `time` across the path (0..1, 0.5 the
// centre) and `value` upward.
struct ShapeKey {
  float time = 0.0f;
  float value = 0.0f;
};

class SplineMeshComponent : public engine::Behaviour<SplineMeshComponent> {
 public:
  // Not used by the program.
  static inline const engine::Quat identityRotation = engine::QuatIdentity();

  engine::MeshFilter* meshFilter = nullptr;      // authored; not used by the program
  engine::MeshRenderer* meshRenderer = nullptr;  // authored; not used by the program
  std::vector<SplineNode> nodes;                 // the path, in order
  float splineWidth = 1.0f;                      // profile scale across the path
  float splineHeight = 1.0f;                     // profile scale upward
  float splineDensity = 0.2f;                    // distance between consecutive rings (> 0)
  bool isLoop = false;                           // the last node joins back to the first
  float totalDistance = 0.0f;                    // authored: the path's length for ring placement
  // shape is from 0 ~ 1 0.5 is the center
  std::vector<ShapeKey> shape{{0.0f, 0.0f}, {1.0f, 0.0f}};
  // Editor Use
  float nodeSize = 0.5f;

  // The point at `distance` along the path, every node position moved by `offset`. The path
  // must have a node; a loop with a positive length needs a node with a positive segment length.
  NodePoint GetPoint(float distance, const engine::Vec3& offset) const;

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Mallow
