// The path and size of a release flight: a quadratic Bezier arc from the hole to the landing point.
#pragma once

#include "engine/core/math.hpp"

namespace battle {

// The point at `t` on the arc start -> middle -> end. `t` is used as given: a flight's last
// frame may pass 1 slightly, and the point then lies just beyond `end` along the curve.
inline engine::Vec3 BezierPoint(const engine::Vec3& start, const engine::Vec3& middle,
                                const engine::Vec3& end, float t) {
  const float u = 1.0f - t;
  return u * u * start + 2.0f * t * u * middle + t * t * end;
}

// The local scale at `t`: a straight blend from `startSize` to `endSize`, with `t` held to [0, 1]
// so that the last frame shows `endSize` exactly.
inline engine::Vec3 FlightScale(const engine::Vec3& startSize, const engine::Vec3& endSize, float t) {
  const float c = engine::Clamp01(t);
  return startSize + (endSize - startSize) * c;
}

}  // namespace battle
