// The engine's one random generator: seedable, integers in [a, b), floats in [a, b].
#pragma once

#include <cstdint>

namespace engine::random {

void Seed(std::uint64_t seed);
// An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// A float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// A float in [0, 1].
float Value();

}  // namespace engine::random
