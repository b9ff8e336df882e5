#pragma once
// A curve of keys (time, value, in/out tangents) evaluated with cubic Hermite segments,
// clamped outside its first and last key. Scene data: [[t, v], ...] (smooth tangents are
// computed) or [{"t": .., "v": .., "in": .., "out": ..}, ...], or {"preset": "EaseInOut"|"Linear"}.
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // Tangents from the neighbouring keys (used when data gives only times and values).
  void SmoothTangents();
  float Evaluate(float t) const;
  int length() const { return static_cast<int>(keys.size()); }
  bool operator==(const AnimationCurve&) const = default;
};

template <>
struct FieldCodec<AnimationCurve> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, AnimationCurve& v, LoadContext& ctx);
};

}  // namespace zorbly
