#pragma once

#include <cstdint>

namespace engine {

// The game's one random source. Seedable, so a match run with a seed plays
// out the same on every run; the generator and the mappings to ranges are our
// own (xoshiro256**), so results do not depend on the standard library.
class Random {
 public:
  explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }

  void Seed(uint64_t seed);
  uint64_t NextU64();

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the
  // range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1].
  float Value();

 private:
  uint64_t state_[4] = {};
};

}  // namespace engine
