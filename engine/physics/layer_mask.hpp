// Physics layers (0..31, a scene object's `layer`) and masks of them: one bit per layer.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace engine {

inline constexpr int kLayerCount = 32;

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// The mask of one layer; an out-of-range layer gives the empty mask.
constexpr LayerMask LayerBit(int layer) {
  return (layer >= 0 && layer < kLayerCount) ? (LayerMask{1} << layer) : LayerMask{0};
}
constexpr LayerMask LayersMask(std::initializer_list<int> layers) {
  LayerMask m = 0;
  for (int l : layers) m |= LayerBit(l);
  return m;
}

}  // namespace engine
