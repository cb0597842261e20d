// The compute kernel that writes baked vertex records into the position, normal and tangent
// textures: the shader "InfoTexGen" with its kernel "CSMain".
//
// Parameters: "VertCount" (int, V), "Info" (structured buffer of F x V VertInfo records, frame
// major), "OutPosition", "OutNormal", "OutTangent" (textures W x F, random write). Thread (v, f)
// writes record f x V + v into column v, row f (x, y, z in the first three channels, 1 in the
// fourth); threads beyond V or F do nothing, and columns from V on stay as they were.
#pragma once

#include <memory>

#include "engine/core/math.hpp"

namespace engine {
class ComputeShader;
}

namespace Mallow {

inline constexpr const char* kInfoTexGenKernel = "CSMain";
inline constexpr glm::uvec3 kInfoTexGenThreads{8, 8, 1};

std::unique_ptr<engine::ComputeShader> MakeInfoTexGen();

}  // namespace Mallow
