#pragma once
// Random numbers: a small generator that gives the same numbers everywhere, and the global one.
#include <cstdint>

namespace zorbly {

// PCG32 (XSH-RR, 64-bit state): small, fast, and the same numbers on every compiler and
// standard library, which the <random> distributions do not promise.
class Pcg32 {
 public:
  explicit Pcg32(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed, uint64_t stream = 0);
  uint32_t Next();
  // Uniform in [0, bound) without modulo bias; 0 when bound is 0.
  uint32_t Below(uint32_t bound);

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 1;
};

// The global generator. Main thread only; seeded with 0 until Seed or SeedFromEntropy.
namespace Random {

void Seed(uint64_t seed);
void SeedFromEntropy();
// Uniform in [min, max); min when max <= min.
int Range(int minInclusive, int maxExclusive);
// Uniform between the two, both included (either order).
float Range(float minInclusive, float maxInclusive);
// Uniform in [0, 1], both ends included.
float Value();

}  // namespace Random
}  // namespace zorbly
