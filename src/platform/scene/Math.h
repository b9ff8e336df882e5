/*
 * Supplies the vector, colour and scalar arithmetic that transforms and other scene code build on.
 * Everything is a plain value: operators return a new result, and just the compound assignments
 * change their left side. No state is shared and no call order matters. The vector and colour
 * blends limit their factor to 0..1 by themselves, while the scalar ones lean on the clamp helpers
 * at the end.
 */
#pragma once
// Small value types shared by the engine and the game: world units are the game's units,
// angles are degrees about the z axis.
#include <algorithm>
#include <cmath>

namespace zorbly {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  // Skips the square root, so compare it with a squared distance: within 5 units means at most 25.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    float m = magnitude();
    // A length of 1e-6 or less gives the zero vector instead of dividing by almost nothing, so
    // callers can get a result that is not of unit length. (3, 4) gives (0.6, 0.8).
    return m > 1e-6f ? Vector2{x / m, y / m} : Vector2{};
  }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    float m = v.magnitude();
    // Scales both parts alike, which keeps the direction: (6, 8) limited to 5 is multiplied by 0.5
    // and gives (3, 4). The second test keeps a zero vector away from the division.
    return m > maxLength && m > 0 ? v * (maxLength / m) : v;
  }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  // Both conversions are implicit, so a Vector3 that passes through a Vector2 silently comes back
  // with z at 0.
  constexpr operator Vector2() const { return {x, y}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  // Exact comparison of each part with no tolerance; computed values that differ by rounding are
  // unequal.
  constexpr bool operator==(const Vector3&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Colour channels are 0..1.
struct Color {
  // The default is opaque white, which leaves another colour unchanged when multiplied with it.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color Lerp(Color x, Color y, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // "#RRGGBB" or "#RRGGBBAA"; returns false on anything else.
  static bool FromHex(const char* text, Color& out);
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Extrapolates outside 0..1: from 0 to 10 at 1.5 gives 15, where Lerp stops at 10.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a falling range: a = 10, b = 0, v = 7.5 gives -2.5 / -10 = 0.25. Equal ends would
// divide by zero, so they yield 0.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Landing exactly on the target prevents overshoot: from 0 to 1 in steps of 0.4 gives 0.4, 0.8,
  // 1.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0 ? 1.f : -1.f; }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 near 1000, but never drops below 8e-6,
  // so values close to zero can still match.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
// Rounding down makes negative input wrap upwards: -30 with length 360 gives -30 + 360 = 330. The
// clamp catches rounding that lands just outside the range. The length must be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // This curve is flat at both ends, so motion starts and stops gently: 0.25 becomes 0.15625, and
  // 0.5 stays 0.5.
  t = -2.f * t * t * t + 3.f * t * t;
  return to * t + from * (1.f - t);
}
}  // namespace Mathf

}  // namespace zorbly
