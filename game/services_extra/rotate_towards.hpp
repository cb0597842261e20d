// Turning one direction vector toward another by a bounded angle, with a bounded change of length.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace Mallow {

// `current` turned toward `target` by at most `maxRadiansDelta` (all the way when the angle
// between them is smaller), its length moved toward the target's by at most
// `maxMagnitudeDelta`. Opposite vectors turn about the vertical axis (or x for vertical ones).
// A zero vector only changes length, straight toward `target`.
inline engine::Vec3 RotateTowards(const engine::Vec3& current, const engine::Vec3& target, float maxRadiansDelta,
                                  float maxMagnitudeDelta) {
  constexpr float kTiny = 1e-6f;
  const float currentLength = glm::length(current);
  const float targetLength = glm::length(target);
  auto moveLength = [&](float from) {
    const float to = targetLength;
    return std::abs(to - from) <= maxMagnitudeDelta ? to : from + (to > from ? maxMagnitudeDelta : -maxMagnitudeDelta);
  };
  if (currentLength <= kTiny || targetLength <= kTiny) {
    const engine::Vec3 delta = target - current;
    const float d = glm::length(delta);
    return d <= maxMagnitudeDelta || d == 0.0f ? target : current + delta / d * maxMagnitudeDelta;
  }
  const engine::Vec3 from = current / currentLength;
  const engine::Vec3 to = target / targetLength;
  const float angle = std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f));
  engine::Vec3 direction;
  if (angle <= maxRadiansDelta) {
    direction = to;
  } else {
    engine::Vec3 axis = glm::cross(from, to);
    if (glm::length(axis) <= kTiny) {
      axis = std::abs(from.y) < 0.999f ? engine::Vec3(0.0f, 1.0f, 0.0f) : engine::Vec3(1.0f, 0.0f, 0.0f);
      axis = glm::normalize(axis - from * glm::dot(axis, from));
    } else {
      axis = glm::normalize(axis);
    }
    direction = glm::angleAxis(maxRadiansDelta, axis) * from;
  }
  return direction * moveLength(currentLength);
}

}  // namespace Mallow
