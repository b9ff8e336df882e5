#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "field/SimplexNoise.h"

namespace zorbly {
namespace {

// An independent evaluation: the simplex corners come from ranking the cell offsets (largest
// first, ties to the lower axis) instead of the reference's branch table, the hashes wrap
// with & 255 instead of a doubled table, and the falloff is written with pow.
double RankedSimplex(double x, double y, double z) {
  const int* perm = SimplexNoise::Permutation();
  const auto grad = SimplexNoise::Gradients();
  auto P = [&](int i) { return perm[i & 255]; };
  const double s = (x + y + z) / 3.0;
  const int cell[3] = {static_cast<int>(std::floor(x + s)), static_cast<int>(std::floor(y + s)),
                       static_cast<int>(std::floor(z + s))};
  const double t = (cell[0] + cell[1] + cell[2]) / 6.0;
  const double d[3] = {x - (cell[0] - t), y - (cell[1] - t), z - (cell[2] - t)};
  int rank[3] = {0, 0, 0};  // how many other axes each axis beats
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      if (a != b && (d[a] > d[b] || (d[a] == d[b] && a < b))) ++rank[a];
  double sum = 0;
  for (int corner = 0; corner < 4; ++corner) {
    int off[3];
    double v[3];
    for (int a = 0; a < 3; ++a) {
      off[a] = rank[a] >= 3 - corner ? 1 : 0;  // corner k steps along the k top-ranked axes
      v[a] = d[a] - off[a] + corner / 6.0;
    }
    int g = P(cell[0] + off[0] + P(cell[1] + off[1] + P(cell[2] + off[2]))) % 12;
    double falloff = 0.6 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (falloff > 0) sum += std::pow(falloff, 4) * (grad[g][0] * v[0] + grad[g][1] * v[1] + grad[g][2] * v[2]);
  }
  return 32 * sum;
}

TEST(SimplexNoise, TablesAreTheReferenceOnes) {
  const int* p = SimplexNoise::Permutation();
  std::set<int> seen(p, p + 256);
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 255);
  EXPECT_EQ(p[0], 151);
  EXPECT_EQ(p[1], 160);
  EXPECT_EQ(p[128], 52);
  EXPECT_EQ(p[255], 180);
  std::set<std::vector<int>> edges;
  for (int i = 0; i < 12; ++i) {
    const int* g = SimplexNoise::Gradients()[i];
    EXPECT_EQ(std::abs(g[0]) + std::abs(g[1]) + std::abs(g[2]), 2) << i;  // a cube edge midpoint
    edges.insert({g[0], g[1], g[2]});
  }
  EXPECT_EQ(edges.size(), 12u);
}

TEST(SimplexNoise, MatchesHandWorkedValues) {
  // The origin is a lattice corner: its own gradient dot is 0 and the other corners are out of reach.
  EXPECT_EQ(SimplexNoise::Noise(0, 0, 0), 0.0);
  // (0.1, 0, 0): corner 0 is (0.1, 0, 0) with gradient (1, 1, 0) -> 0.59^4 * 0.1; corner 1 is
  // (-11/15, 1/6, 1/6), falloff 1/150, gradient (-1, 0, -1) -> (1/150)^4 * 17/30; the other two
  // corners lie beyond the 0.6 radius.
  const double expected = 32 * (std::pow(0.59, 4) * 0.1 + std::pow(1.0 / 150, 4) * 17.0 / 30.0);
  EXPECT_NEAR(SimplexNoise::Noise(0.1, 0, 0), expected, 1e-15);
  EXPECT_NEAR(SimplexNoise::Noise01(0.1, 0, 0), static_cast<float>((1 + expected) / 2), 1e-7);
}

TEST(SimplexNoise, AgreesWithAnIndependentEvaluation) {
  const double points[][3] = {{0.3, 0.7, 0.2},      {-1.25, 3.5, 0.75},   {12.34, 0, 0},     {0, -567.89, 0},
                              {999.5, 0, 0},        {-1000, 0, 0},        {0.5, 0.5, 0.5},   {2.1, -3.3, 7.7},
                              {-0.01, 0.02, -0.03}, {123.456, 78.9, -3.21}};
  for (const auto& q : points) {
    SCOPED_TRACE(testing::Message() << q[0] << ", " << q[1] << ", " << q[2]);
    EXPECT_NEAR(SimplexNoise::Noise(q[0], q[1], q[2]), RankedSimplex(q[0], q[1], q[2]), 1e-12);
  }
  // Along the shake's two walks, densely, and within range.
  for (int i = 0; i <= 4000; ++i) {
    double x = -1000 + i * 0.5003;
    ASSERT_NEAR(SimplexNoise::Noise(x, 0, 0), RankedSimplex(x, 0, 0), 1e-12) << x;
    ASSERT_NEAR(SimplexNoise::Noise(0, x, 0), RankedSimplex(0, x, 0), 1e-12) << x;
    float n = SimplexNoise::Noise01(x, 0, 0);
    ASSERT_GE(n, 0.f);
    ASSERT_LE(n, 1.f);
  }
}

}  // namespace
}  // namespace zorbly
