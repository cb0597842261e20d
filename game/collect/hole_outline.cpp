// The hole's unit outline and its path in the ground's 2D coordinates.
#include "game/collect/hole_outline.hpp"

#include <cmath>

namespace collect {

std::vector<engine::Vec2> UnitHoleOutline(int segmentCount) {
  std::vector<engine::Vec2> points;
  if (segmentCount < 1) return points;
  points.reserve(static_cast<std::size_t>(segmentCount));
  const float n = static_cast<float>(segmentCount);
  for (int i = 0; i < segmentCount; ++i) {
    // Degrees first, in this order, then radians: the same rounding at every point count.
    const float degrees = (static_cast<float>(i) * -360.0f) / n - 90.0f;
    const float radians = degrees * 0.017453292f;
    points.emplace_back(std::cos(radians), std::sin(radians));
  }
  return points;
}

void HolePath(const std::vector<engine::Vec2>& unitOutline, engine::Vec2 centre, float radius,
              float scaleDivisor, std::vector<engine::Vec2>& path) {
  path.resize(unitOutline.size());
  for (std::size_t i = 0; i < unitOutline.size(); ++i) {
    const engine::Vec2 p = unitOutline[i];
    path[i] = engine::Vec2((radius * p.x + centre.x) / scaleDivisor,
                           (radius * p.y + centre.y) / scaleDivisor);
  }
}

}  // namespace collect
