// Flat-shaded low-poly meshes for the game's look: boxes, tapered prisms, gem-like spheres,
// discs, open cylinders and flat rings.
#pragma once

#include <memory>

#include "engine/render/mesh.hpp"

namespace content::game {

// A box of `size` whose centre is at `center`.
std::shared_ptr<engine::Mesh> MakeBox(const engine::Vec3& size, const engine::Vec3& center = engine::Vec3(0.0f));
// A prism along y from y0 to y1 with `sides` faces, radius r0 at the bottom and r1 at the top.
std::shared_ptr<engine::Mesh> MakePrism(int sides, float r0, float r1, float y0, float y1);
// A sphere of `rings` x `sides` flat facets.
std::shared_ptr<engine::Mesh> MakeGem(float radius, int sides = 8, int rings = 5);
// A flat disc in the x-z plane facing +y.
std::shared_ptr<engine::Mesh> MakeDisc(float radius, int segments);
// A flat ring in the x-z plane facing +y, between `inner` and `outer`.
std::shared_ptr<engine::Mesh> MakeRing(float inner, float outer, int segments);
// The inside wall of a tube of `radius` from y = 0 down to y = -depth, normals facing inwards.
std::shared_ptr<engine::Mesh> MakeTubeWall(float radius, float depth, int segments);

}  // namespace content::game
