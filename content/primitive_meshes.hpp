// Plain meshes for the minimal scenes: a box and a flat disc, centred at the origin.
#pragma once

#include <memory>

#include "engine/render/mesh.hpp"

namespace content {

// A box with flat faces.
std::shared_ptr<engine::Mesh> MakeBox(const engine::Vec3& size);
// A flat disc in the x-z plane facing +y.
std::shared_ptr<engine::Mesh> MakeDisc(float radius, int segments = 32);

}  // namespace content
