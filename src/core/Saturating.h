#pragma once
// Stored counters and coin sums never wrap around: a login count or a coin total at the top
// of the int range stays there (a profile edited by hand, or one very long-lived).
#include <algorithm>
#include <climits>

namespace zorbly {

// a + b, held to the int range.
inline int SaturatingAdd(int a, long long b) {
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// A coin total after a change: at most INT_MAX, and a spend never takes it below 0. A total
// that stored data already holds below 0 is kept as it is (earning adds to it; spending does
// not take it lower).
inline int CoinSum(int total, long long change) {
  long long sum = static_cast<long long>(total) + change;
  long long floor = std::min<long long>(total, 0);
  return static_cast<int>(std::clamp<long long>(sum, floor, INT_MAX));
}

}  // namespace zorbly
