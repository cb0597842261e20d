// The view volume of a camera as six planes, for culling by bounding spheres.
#pragma once

#include "engine/core/math.hpp"

namespace engine {

// The six planes of the frustum of `viewProj` (projection x view), normalised; a degenerate
// plane is left as zero, which passes everything.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& viewProj) {
    const Mat4 t = glm::transpose(viewProj);
    const Vec4 raw[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i) {
      const float len = glm::length(Vec3(raw[i]));
      planes[i] = len < 1e-12f ? Vec4(0.0f) : raw[i] / len;
    }
  }
  // Whether a bounding sphere lies at least partly inside.
  bool SphereVisible(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

}  // namespace engine
