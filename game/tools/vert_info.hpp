// The per-vertex record the animation bakers hand to the texture kernel: 36 bytes, packed.
#pragma once

#include <type_traits>

#include "engine/core/math.hpp"

namespace Mallow {

struct VertInfo {
  engine::Vec3 position;  // offset 0
  engine::Vec3 normal;    // offset 12
  engine::Vec3 tangent;   // offset 24: x, y, z of the mesh's tangent (its w dropped)
};

static_assert(sizeof(VertInfo) == 36 && std::is_trivially_copyable_v<VertInfo>, "VertInfo is 36 packed bytes");

}  // namespace Mallow
