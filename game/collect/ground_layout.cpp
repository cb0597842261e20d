// Laying out a rectangular ground: the flat model's transform and outline, and the collision
// mesh's transform, so that both meet in world units.
#include "game/collect/ground_layout.hpp"

#include <stdexcept>

#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/scene/transform.hpp"

namespace collect {

GroundLayout LayOutGround(const GroundRect& rect, float scaleDivisor) {
  if (!(rect.maxX > rect.minX) || !(rect.maxZ > rect.minZ))
    throw std::invalid_argument("LayOutGround: the ground rectangle has no area");
  if (!(scaleDivisor > 0.0f)) throw std::invalid_argument("LayOutGround: scaleDivisor must be above 0");
  GroundLayout layout;
  layout.ground2D.scale = engine::Vec3(scaleDivisor, scaleDivisor, 1.0f);
  layout.meshCollider.position = engine::Vec3(0.0f, rect.height, 0.0f);
  layout.meshCollider.rotation = engine::QuatFromEuler(engine::Vec3(90.0f, 0.0f, 0.0f));
  const float d = scaleDivisor;  // divided, as the hole path is, so both round alike
  layout.outline = {{rect.minX / d, rect.minZ / d},
                    {rect.maxX / d, rect.minZ / d},
                    {rect.maxX / d, rect.maxZ / d},
                    {rect.minX / d, rect.maxZ / d}};
  return layout;
}

void Place(engine::Transform& transform, const Placement& placement) {
  transform.SetPositionAndRotation(placement.position, placement.rotation);
  transform.SetLocalScale(placement.scale);
}

std::unique_ptr<engine::Mesh> ApplyGroundLayout(const GroundLayout& layout,
                                                engine::PolygonCollider2D& ground2D,
                                                engine::MeshCollider& groundMesh) {
  Place(ground2D.transform(), layout.ground2D);
  Place(groundMesh.transform(), layout.meshCollider);
  ground2D.SetPathCount(1);
  ground2D.SetPath(0, layout.outline);
  ground2D.SetCellSize(layout.cellSize);
  groundMesh.SetCellSize(layout.cellSize);  // the same cells in Bullet: only changed ones are swapped
  std::unique_ptr<engine::Mesh> mesh = ground2D.CreateMesh(true, true);
  groundMesh.SetSharedMesh(mesh.get());
  return mesh;
}

}  // namespace collect
