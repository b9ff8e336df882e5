/*
 * Builds keyed curves and samples them, and reads them from scene data. Evaluate holds the end
 * values outside the key range and blends the two surrounding keys inside it, using the outgoing
 * tangent of the earlier key and the incoming tangent of the later one. Tangents come from the
 * data, from the factories or from SmoothTangents. Evaluate relies on keys being in time order,
 * which the reader enforces but the constructor does not.
 */
#include "platform/scene/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/io/Json.h"

namespace zorbly {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

// Inner keys take the slope between their two neighbours, end keys the slope to their only
// neighbour. For (0,0), (1,1), (3,2) the slopes are 1, 2/3 and 1/2.
void AnimationCurve::SmoothTangents() {
  size_t n = keys.size();
  for (size_t i = 0; i < n; ++i) {
    float slope = 0;
    if (n > 1) {
      const Keyframe& a = keys[i == 0 ? 0 : i - 1];
      const Keyframe& b = keys[i + 1 >= n ? n - 1 : i + 1];
      slope = b.time != a.time ? (b.value - a.value) / (b.time - a.time) : 0;
    }
    keys[i].inTangent = keys[i].outTangent = slope;
  }
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The early returns leave t strictly between the end keys, so both it and it - 1 exist. At a
  // time shared by several keys, the last of them becomes a, which allows a jump.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are value per unit of time, so dt scales them to the segment. EaseInOut(0, 0, 1, 1)
  // at 0.25 has only h01 left: 0.15625.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool FieldCodec<AnimationCurve>::Read(const Json& j, AnimationCurve& v, LoadContext& ctx) {
  if (j.is_object()) {
    std::string preset = AsString(j.value("preset", Json()));
    if (preset == "Linear") v = AnimationCurve::Linear(0, 0, 1, 1);
    else if (preset == "EaseInOut") v = AnimationCurve::EaseInOut(0, 0, 1, 1);
    else {
      ctx.Error("unknown curve preset \"" + preset + "\"");
      return false;
    }
    return true;
  }
  if (!j.is_array()) {
    ctx.Error("expected a list of keys");
    return false;
  }
  std::vector<Keyframe> keys;
  bool pairs = false;
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    Keyframe f;
    if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number()) {
      LoadContext::Scope s(ctx, std::to_string(i));
      if (!ReadFloatNumber(k[0], f.time, ctx) || !ReadFloatNumber(k[1], f.value, ctx)) return false;
      pairs = true;
    } else if (k.is_object() && k.contains("t") && k.contains("v")) {
      f.time = AsFloat(k["t"]);
      f.value = AsFloat(k["v"]);
      f.inTangent = AsFloat(k.value("in", Json(0)));
      f.outTangent = AsFloat(k.value("out", Json(0)));
      if (!std::isfinite(f.time) || !std::isfinite(f.value) || !std::isfinite(f.inTangent) || !std::isfinite(f.outTangent)) {
        LoadContext::Scope s(ctx, std::to_string(i));
        ctx.Error("a key's number is out of range for a float");
        return false;
      }
    } else {
      LoadContext::Scope s(ctx, std::to_string(i));
      ctx.Error("expected [t, v] or {\"t\", \"v\", \"in\", \"out\"}");
      return false;
    }
    // Equal times pass.
    if (!keys.empty() && f.time < keys.back().time) {
      LoadContext::Scope s(ctx, std::to_string(i));
      ctx.Error("keys must be in time order");
      return false;
    }
    keys.push_back(f);
  }
  // v is assigned only once every key has passed, so a failed read leaves the old curve. A single
  // [t, v] pair makes all tangents recomputed, even those given explicitly.
  v = AnimationCurve(std::move(keys));
  if (pairs) v.SmoothTangents();
  return true;
}

}  // namespace zorbly
