#include "platform/io/Random.h"

#include <chrono>
#include <cmath>
#include <random>

namespace zorbly {

void Pcg32::Seed(uint64_t seed, uint64_t stream) {
  // The reference initialisation of pcg32_srandom_r.
  state_ = 0;
  inc_ = (stream << 1u) | 1u;
  Next();
  state_ += seed;
  Next();
}

uint32_t Pcg32::Next() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint32_t Pcg32::Below(uint32_t bound) {
  if (bound == 0) return 0;
  // Lemire's multiply-shift with rejection: exact and needs no division on the common path.
  uint64_t m = static_cast<uint64_t>(Next()) * bound;
  auto low = static_cast<uint32_t>(m);
  if (low < bound) {
    uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    while (low < threshold) {
      m = static_cast<uint64_t>(Next()) * bound;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

namespace Random {
namespace {
Pcg32& Global() {
  static Pcg32 generator(0);
  return generator;
}
}  // namespace

void Seed(uint64_t seed) { Global().Seed(seed); }

void SeedFromEntropy() {
  std::random_device device;
  uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
  // random_device may be deterministic on some platforms; mixing in the clock still varies runs.
  seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Global().Seed(seed);
}

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + Global().Below(span));
}

float Value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
  return static_cast<float>(Global().Next() >> 8) / 16777215.0f;
}

float Range(float minInclusive, float maxInclusive) {
  if (!std::isfinite(minInclusive) || !std::isfinite(maxInclusive)) return minInclusive;
  double t = Value();
  // Separate statements keep compilers from fusing these into one FMA on some targets only.
  double span = static_cast<double>(maxInclusive) - minInclusive;
  double offset = span * t;
  double result = minInclusive + offset;
  auto value = static_cast<float>(result);
  float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
  float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
  return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace Random
}  // namespace zorbly
