// Point-in-polygon and nearest-edge clamping for the hole's field.
#include "game/collect/field_bounds.hpp"

#include <limits>

namespace collect {

bool InsideOutline(engine::Vec2 p, const std::vector<engine::Vec2>& outline) {
  bool inside = false;
  const std::size_t n = outline.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const engine::Vec2 a = outline[i];
    const engine::Vec2 b = outline[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      const float xCross = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
      if (p.x < xCross) inside = !inside;
    }
  }
  return inside;
}

engine::Vec2 ClampInsideOutline(engine::Vec2 p, const std::vector<engine::Vec2>& outline) {
  const std::size_t n = outline.size();
  if (n < 3 || InsideOutline(p, outline)) return p;
  engine::Vec2 best = p;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const engine::Vec2 a = outline[j];
    const engine::Vec2 ab = outline[i] - a;
    const float lengthSquared = glm::dot(ab, ab);
    const float t = lengthSquared > 0.0f ? engine::Clamp01(glm::dot(p - a, ab) / lengthSquared) : 0.0f;
    const engine::Vec2 q = a + ab * t;
    const float d = glm::dot(p - q, p - q);
    if (d < bestDistance) {
      bestDistance = d;
      best = q;
    }
  }
  return best;
}

}  // namespace collect
