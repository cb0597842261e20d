// The hole's outline in the flat model of the ground: the unit polygon and the path cut out of
// the ground for a hole at a given centre and radius.
#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace collect {

// `segmentCount` points on the unit circle, starting at the bottom point (0, -1) and running
// clockwise (x to the right, y up) in equal steps. Empty for a count below 1.
std::vector<engine::Vec2> UnitHoleOutline(int segmentCount);

// Writes into `path` each unit point scaled by `radius`, moved to `centre` and divided by
// `scaleDivisor`: the hole path in the ground's 2D coordinates (world units / scaleDivisor).
// The point order is kept; `path` is resized to match, so a reused vector allocates nothing.
void HolePath(const std::vector<engine::Vec2>& unitOutline, engine::Vec2 centre, float radius,
              float scaleDivisor, std::vector<engine::Vec2>& path);

}  // namespace collect
