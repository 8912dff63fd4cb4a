#pragma once

#include <cstdint>

namespace engine::physics {

// Bit i stands for collision layer i; queries take a mask to say which layers
// they look at.
using LayerMask = uint32_t;

inline constexpr int kLayerCount = 32;
inline constexpr LayerMask kAllLayers = ~LayerMask{0};

constexpr bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

// A layer outside 0..31 has no bit, so a mask built from it matches nothing.
constexpr LayerMask LayerBit(int layer) {
  return IsValidLayer(layer) ? LayerMask{1} << layer : LayerMask{0};
}

}  // namespace engine::physics
