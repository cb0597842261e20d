// Keeping a point inside a polygon of the ground plane: the hole may reach the field's edge but
// never leave it.
#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace collect {

// Whether `p` lies inside the closed polygon `outline` (even-odd rule; either winding).
bool InsideOutline(engine::Vec2 p, const std::vector<engine::Vec2>& outline);

// `p` itself when it lies inside `outline`, otherwise the nearest point of the outline's edges.
// An outline of fewer than three points leaves `p` as it is.
engine::Vec2 ClampInsideOutline(engine::Vec2 p, const std::vector<engine::Vec2>& outline);

}  // namespace collect
