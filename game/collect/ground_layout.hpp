// How a ground is laid out so that its flat model, the hole path and its 3D collision mesh line
// up in world units: the opening is then exactly under the hole the player sees.
//
// The flat model is a top view (world x -> 2D x, world z -> 2D y) authored in world units
// divided by `scaleDivisor`; its collider's transform scales it back by `scaleDivisor`, so the
// mesh built from it (with the body's position and rotation) is in world units in its x-y
// plane. The mesh collider's transform turns that plane onto the ground (+90 degrees about x:
// 2D (x, y) -> world (x, height, y)).
//
//   collect::GroundRect field{-12, 12, -9, 9, 0};
//   auto authored = collect::ApplyGroundLayout(collect::LayOutGround(field), *ground2D, *groundMesh);
//   // keep `authored` alive: the ground's mesh until the hole first moves
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace engine {
class MeshCollider;
class PolygonCollider2D;
class Transform;
}  // namespace engine

namespace collect {

inline constexpr float kGroundScaleDivisor = 200.0f;
// The ground is triangulated in cells of about this many metres: two triangles for each cell the
// opening does not reach, so the triangles stay well shaped and a moving hole changes only the
// cells around it.
inline constexpr float kGroundCellSize = 4.0f;

// The ground's rectangle in world units, on the plane y = height.
struct GroundRect {
  float minX = -10.0f, maxX = 10.0f;
  float minZ = -10.0f, maxZ = 10.0f;
  float height = 0.0f;
};

// A transform's world placement.
struct Placement {
  engine::Vec3 position{0.0f};
  engine::Quat rotation = engine::QuatIdentity();
  engine::Vec3 scale{1.0f};
};

struct GroundLayout {
  Placement ground2D;                  // the ground's PolygonCollider2D
  Placement meshCollider;              // the ground's 3D MeshCollider
  std::vector<engine::Vec2> outline;   // path 0, counter-clockwise, in the 2D collider's units
  float cellSize = kGroundCellSize;    // the 2D collider's triangulation cells, in world units
};

// The layout of a rectangular ground. The rectangle must have a positive width and depth.
GroundLayout LayOutGround(const GroundRect& rect, float scaleDivisor = kGroundScaleDivisor);

// Places both colliders' transforms (as root objects, or under parents without scale or
// rotation), writes the outline as the 2D collider's only path, and gives the mesh collider
// the ground without an opening. Returns that mesh; the caller keeps it alive for as long as a
// renderer draws it (the collider keeps its own copy of the triangles).
std::unique_ptr<engine::Mesh> ApplyGroundLayout(const GroundLayout& layout,
                                                engine::PolygonCollider2D& ground2D,
                                                engine::MeshCollider& groundMesh);

// Writes a placement into a transform.
void Place(engine::Transform& transform, const Placement& placement);

}  // namespace collect
