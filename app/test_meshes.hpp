// Simple meshes for the test scene: a ground plane, a box, a capsule (all centred at the origin).
#pragma once

#include <memory>

#include "engine/render/mesh.hpp"

namespace sinkhole_app {

// A flat square in the x-z plane, facing +y.
std::shared_ptr<engine::Mesh> MakePlane(float size);
// A box with flat faces (each face its own vertices, so the light shows the edges).
std::shared_ptr<engine::Mesh> MakeBox(const engine::Vec3& size);
// A y-up capsule: a cylinder of `height - 2 * radius` capped by half spheres.
std::shared_ptr<engine::Mesh> MakeCapsule(float radius, float height, int segments = 16, int rings = 6);

}  // namespace sinkhole_app
