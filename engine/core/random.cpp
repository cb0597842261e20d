// One Mersenne Twister for the whole engine so that a seed makes a run repeatable.
#include "engine/core/random.hpp"

#include <random>

namespace engine::random {
namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(0x5eed5eedULL);
  return gen;
}
}  // namespace

void Seed(std::uint64_t seed) { Generator().seed(seed); }

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(Generator());
}

float Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // 24 random bits over [0, 2^24] so both ends can come out.
  std::uniform_int_distribution<std::uint32_t> dist(0, 1u << 24);
  const float t = static_cast<float>(dist(Generator())) / static_cast<float>(1u << 24);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

float Value() { return Range(0.0f, 1.0f); }

}  // namespace engine::random
