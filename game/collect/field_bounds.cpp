// Point-in-polygon, nearest-edge and disc clamping for the hole's field.
#include "game/collect/field_bounds.hpp"

#include <cmath>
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

engine::Vec2 ClampDiscInsideOutline(engine::Vec2 p, float radius, const std::vector<engine::Vec2>& outline) {
  const std::size_t n = outline.size();
  p = ClampInsideOutline(p, outline);
  if (n < 3 || !(radius > 0.0f)) return p;
  // The inward side of the edges: counter-clockwise outlines have the inside on the left.
  float twiceArea = 0.0f;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) twiceArea += outline[j].x * outline[i].y - outline[i].x * outline[j].y;
  const float inward = twiceArea >= 0.0f ? 1.0f : -1.0f;
  // A push off one edge can bring the disc over another (at a corner): a few rounds settle it.
  for (int round = 0; round < 8; ++round) {
    bool moved = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const engine::Vec2 a = outline[j];
      const engine::Vec2 ab = outline[i] - a;
      const float lengthSquared = glm::dot(ab, ab);
      if (!(lengthSquared > 0.0f)) continue;
      const float t = engine::Clamp01(glm::dot(p - a, ab) / lengthSquared);
      const engine::Vec2 q = a + ab * t;
      const float d = glm::length(p - q);
      if (d >= radius * (1.0f - 1e-5f)) continue;
      // Away from the nearest point of the edge; along the edge's inward normal when on it.
      const engine::Vec2 away = d > 1e-6f ? (p - q) / d : inward * engine::Vec2(-ab.y, ab.x) / std::sqrt(lengthSquared);
      p = q + away * radius;
      moved = true;
    }
    if (!moved) break;
  }
  return p;
}

}  // namespace collect
