/*
 * Checks a seeded generator against fixed outputs, then the static Random calls built for callers:
 * repeatability, bounds and evenness. Random keeps its state between calls, so the tests seed it
 * before drawing, and a fixed seed makes a failure repeatable. The bounds tests run tables of
 * cases, including reversed and empty ranges.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/io/Random.h"

namespace zorbly {
namespace {

TEST(RandomTest, Pcg32MatchesTheReferenceOutput) {
  // First outputs of the reference pcg32 demo (seed 42, stream 54).
  Pcg32 pcg;
  pcg.Seed(42, 54);
  const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (uint32_t want : expected) EXPECT_EQ(pcg.Next(), want);
}

// Reseeds first, so a call doesn't depend on earlier draws. Mixing the three kinds of draw also
// catches a change in how much state one of them consumes. Int and float fit a double exactly, so
// results can be compared with ==.
std::vector<double> Draw(uint64_t seed) {
  Random::Seed(seed);
  std::vector<double> out;
  for (int i = 0; i < 200; ++i) {
    out.push_back(Random::Range(0, 1000));
    out.push_back(Random::Range(-5.0f, 5.0f));
    out.push_back(Random::Value());
  }
  return out;
}

TEST(RandomTest, SameSeedSameSequence) {
  std::vector<double> first = Draw(1234);
  EXPECT_EQ(Draw(1234), first);
  EXPECT_NE(Draw(1235), first);
  Random::SeedFromEntropy();
  std::vector<double> a;
  for (int i = 0; i < 8; ++i) a.push_back(Random::Value());
  Random::SeedFromEntropy();
  std::vector<double> b;
  for (int i = 0; i < 8; ++i) b.push_back(Random::Value());
  EXPECT_NE(a, b);
}

TEST(RandomTest, IntRangesStayInBounds) {
  struct Case {
    int min, max, lo, hi;  // expected results lie in [lo, hi]
  };
  // The int max is exclusive: {-3, 4} yields -3 to 3. An empty or reversed range yields min, so
  // {7, 2} gives 7.
  const Case cases[] = {
      {0, 1, 0, 0},          {-3, 4, -3, 3},           {5, 5, 5, 5},
      {7, 2, 7, 7},          {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
      {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1},
  };
  Random::Seed(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    int seenLo = INT_MAX, seenHi = INT_MIN;
    for (int i = 0; i < 2000; ++i) {
      int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    // Widened first, because INT_MAX - 1 - INT_MIN overflows an int.
    if (static_cast<long long>(c.hi) - c.lo < 100) {  // small ranges: every value turns up
      EXPECT_EQ(seenLo, c.lo);
      EXPECT_EQ(seenHi, c.hi);
    }
  }
}

TEST(RandomTest, FloatRangesStayInBounds) {
  struct Case {
    float min, max, lo, hi;
  };
  // Unlike the int cases, hi may be returned. The last range is 4e38 wide, more than a float can
  // hold, so a plain max - min would become infinity.
  const Case cases[] = {{1.5f, 2.5f, 1.5f, 2.5f}, {2.0f, -2.0f, -2.0f, 2.0f}, {3.0f, 3.0f, 3.0f, 3.0f},
                        {-1e38f, 3e38f, -1e38f, 3e38f}};
  Random::Seed(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    for (int i = 0; i < 2000; ++i) {
      float v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
    }
  }
}

TEST(RandomTest, DrawsAreSpreadEvenly) {
  Random::Seed(2024);
  constexpr int kDraws = 100000;
  int buckets[10] = {};
  for (int i = 0; i < kDraws; ++i) ++buckets[Random::Range(0, 10)];
  for (int count : buckets) EXPECT_NEAR(count, kDraws / 10, kDraws / 200);  // within 5%

  // lo and hi start at the opposite ends so that draws pull them outwards.
  double sum = 0, lo = 1, hi = 0;
  int valueBuckets[4] = {};
  for (int i = 0; i < kDraws; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    lo = std::min<double>(lo, v);
    hi = std::max<double>(hi, v);
    // Value() may return 1.0, which gives index 4; min keeps it in the last bucket.
    ++valueBuckets[std::min(3, static_cast<int>(v * 4))];
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  EXPECT_LT(lo, 0.001);
  EXPECT_GT(hi, 0.999);
  for (int count : valueBuckets) EXPECT_NEAR(count, kDraws / 4, kDraws / 80);
}

}  // namespace
}  // namespace zorbly
