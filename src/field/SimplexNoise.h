#pragma once
// 3D simplex noise, reference formulation: skew 1/3, unskew 1/6, the 12 cube-edge gradients,
// the classic 256-entry permutation, contribution radius 0.6 and the sum scaled by 32.
// Evaluated in double precision so a shake plays the same on every machine.
namespace zorbly::SimplexNoise {

// Raw noise, roughly in [-1, 1].
double Noise(double x, double y, double z);
// Noise mapped to [0, 1] as (1 + n) / 2, in single precision (what the shake consumes).
float Noise01(double x, double y, double z);

// The permutation table (256 entries) and the gradient list (12 x 3), for checks.
const int* Permutation();
const int (*Gradients())[3];

}  // namespace zorbly::SimplexNoise
