// SplineMeshComponent: the point at a distance along the path.
#include "game/services_extra/spline_mesh_component.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/transform.hpp"

namespace Mallow {

namespace {
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
engine::Quat NLerp(const engine::Quat& a, engine::Quat b, float t) {
  t = engine::Clamp01(t);
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(engine::Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                     a.z + (b.z - a.z) * t));
}
}  // namespace

NodePoint SplineMeshComponent::GetPoint(float distance, const engine::Vec3& offset) const {
  const int n = static_cast<int>(nodes.size());
  float d = distance;
  int i = 0;
  bool pathEnd = false;  // an open path at or past its length: its last node
  if (isLoop) {
    // A path of no length has only its start; the remainder by zero would be undefined.
    d = totalDistance > 0.0f ? std::fmod(d, totalDistance) : 0.0f;
    while (d - nodes[static_cast<std::size_t>(i)].distanceToNextNode > 0.0f) {
      d -= nodes[static_cast<std::size_t>(i)].distanceToNextNode;
      i = (i + 1) % n;
    }
  } else if (d < totalDistance) {
    for (i = 0; i < n; ++i) {
      const float length = nodes[static_cast<std::size_t>(i)].distanceToNextNode;
      if (d - length <= 0.0f) break;
      d -= length;
    }
    if (i == n) i = n - 1;
  } else {
    i = n - 1;
    pathEnd = true;
  }
  const int j = isLoop ? (i + 1) % n : std::min(i + 1, n - 1);
  const SplineNode& from = nodes[static_cast<std::size_t>(i)];
  const SplineNode& to = nodes[static_cast<std::size_t>(j)];
  // A segment of no length is its start point.
  const float t = pathEnd ? 1.0f : (from.distanceToNextNode != 0.0f ? d / from.distanceToNextNode : 0.0f);

  const engine::Vec3 p0 = from.nodeTransform->position() + offset;
  const engine::Vec3 c = from.controlPoint->position() + offset;
  const engine::Vec3 p1 = to.nodeTransform->position() + offset;
  const float u = 1.0f - t;
  NodePoint point;
  point.position = u * u * p0 + 2.0f * t * u * c + t * t * p1;
  point.rotation = NLerp(from.nodeTransform->rotation(), to.nodeTransform->rotation(), t);
  return point;
}

void SplineMeshComponent::OnCloned(const engine::CloneMap& map) {
  map.Remap(meshFilter);
  map.Remap(meshRenderer);
  for (SplineNode& node : nodes) {
    map.Remap(node.nodeTransform);
    map.Remap(node.controlPoint);
  }
}

}  // namespace Mallow
