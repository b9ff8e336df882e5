#pragma once
// Key-framed clips (JSON under assets/anim/), their curves, and the clip library.
//
//   {"name": "PopIn", "length": 0.3, "wrapMode": "Once",
//    "curves": [{"path": "", "property": "scale.x", "keys": [[0, 0], [0.3, 1]]},
//               {"path": "Glow", "property": "color.a", "keys": [{"t": 0, "v": 0, "in": 0, "out": 4}, ...]}],
//    "events": [{"t": 0.3, "function": "OnShown"}]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

// Default means "as the clip says" where a component may override the clip's mode.
ZORBLY_ENUM(WrapMode, Default, Once, Loop, PingPong, ClampForever)

enum class AnimProperty {
  PositionX, PositionY, PositionZ,
  ScaleX, ScaleY, ScaleZ,
  Rotation,
  ColorR, ColorG, ColorB, ColorA,
  Active,
  AnchoredPositionX, AnchoredPositionY,
};
// "position.x" ... ; false for a name we do not animate.
bool ParseAnimProperty(std::string_view name, AnimProperty& out);
const char* AnimPropertyName(AnimProperty p);

struct ClipKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

struct ClipCurve {
  enum class Interpolation { Linear, Smooth, Constant };
  std::vector<ClipKey> keys;  // sorted by time
  Interpolation interpolation = Interpolation::Linear;
  // Clamped outside the first and last key; hermite between keys for Smooth and Linear
  // (linear keys carry the segment slopes as tangents), step for Constant.
  float Evaluate(float t) const;
  // Fills tangents with the slopes of the neighbouring segments (linear keys).
  void SetLinearTangents();
  // Tangents from the neighbours' slope (Catmull-Rom like), flat at both ends.
  void SetSmoothTangents();
};

struct ClipCurveBinding {
  std::string path;  // "" is the animated object itself, else "Child/Grandchild"
  AnimProperty property = AnimProperty::PositionX;
  ClipCurve curve;
};

struct AnimationEventKey {
  float time = 0;
  std::string function;
  MethodArg arg;  // optional argument ("int", "float", "string" or "arg" in data)
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<ClipCurveBinding> curves;
  std::vector<AnimationEventKey> events;  // sorted by time

  // Where in the clip a state that has run `t` seconds (unwrapped) samples.
  float WrapTime(double t, WrapMode mode) const;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

// Parses a clip document; nullptr with a message in `error` on bad data.
AnimationClipPtr ParseAnimationClip(const Json& j, const std::string& label, std::string* error);
AnimationClipPtr ParseAnimationClipText(std::string_view text, const std::string& label, std::string* error = nullptr);

// Clips by asset name ("anim/PopIn", or "PopIn" meaning the same), parsed once and cached.
namespace AnimationClips {
AnimationClipPtr Load(std::string_view name);  // nullptr (logged) when missing or bad
void Add(const std::string& name, AnimationClipPtr clip);  // tests and tools
void Clear();
}  // namespace AnimationClips

// Scene data: {"clip": "anim/NAME"}, "anim/NAME", an inline clip object, or null.
template <>
struct FieldCodec<AnimationClipPtr> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, AnimationClipPtr& v, LoadContext& ctx);
};

}  // namespace zorbly
