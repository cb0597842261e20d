// A half-line in world space: where it starts and the unit direction it goes.
#pragma once

#include "engine/core/math.hpp"

namespace engine {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
