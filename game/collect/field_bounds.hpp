// Keeping a point, or a disc, inside a polygon of the ground plane: the hole may reach the
// field's edge but never hang over it.
#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace collect {

// Whether `p` lies inside the closed polygon `outline` (even-odd rule; either winding).
bool InsideOutline(engine::Vec2 p, const std::vector<engine::Vec2>& outline);

// `p` itself when it lies inside `outline`, otherwise the nearest point of the outline's edges.
// An outline of fewer than three points leaves `p` as it is.
engine::Vec2 ClampInsideOutline(engine::Vec2 p, const std::vector<engine::Vec2>& outline);

// The nearest centre to `p` (found by pushing it off each edge in turn) of a disc of `radius` that
// lies wholly inside `outline`: `p` itself when that disc is inside already. Exact for convex
// outlines and their corners; where the outline is narrower than the disc, the centre is pushed
// as far in as it goes from the nearest edges. A radius of 0 is ClampInsideOutline.
engine::Vec2 ClampDiscInsideOutline(engine::Vec2 p, float radius, const std::vector<engine::Vec2>& outline);

}  // namespace collect
