#pragma once
// Named states over clips, with a controller that can be swapped at run time (a skin swaps
// the controller and keeps the state it was in).
//
// Controller JSON (assets/anim/controllers/NAME.json):
//   {"states": [{"name": "Idle", "clip": "anim/BallIdle", "loop": true},
//               {"name": "Squash", "clip": "anim/BallSquash", "loop": false, "next": "Idle"}],
//    "default": "Idle"}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimBinding.h"
#include "platform/anim/AnimationClip.h"

namespace zorbly {

struct AnimatorControllerState {
  std::string name;
  AnimationClipPtr clip;
  bool loop = true;
  float speed = 1;
  std::string next;  // entered when a non-looping state reaches its end
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerState> states;
  std::string defaultState;  // the first state when not given
  const AnimatorControllerState* FindState(std::string_view n) const;
  const AnimatorControllerState* Default() const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

AnimatorControllerPtr ParseAnimatorController(const Json& j, const std::string& label, std::string* error);

// Controllers by asset name ("anim/controllers/Ball", or "Ball"), parsed once and cached.
namespace AnimatorControllers {
AnimatorControllerPtr Load(std::string_view name);  // nullptr (logged) when missing or bad
void Add(const std::string& name, AnimatorControllerPtr c);
void Clear();
}  // namespace AnimatorControllers

// Scene data: {"controller": "anim/controllers/NAME"}, the name as a string, an inline
// controller object, or null.
template <>
struct FieldCodec<AnimatorControllerPtr> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, AnimatorControllerPtr& v, LoadContext& ctx);
};

class Animator : public AnimatedComponent {
 public:
  Animator() = default;

  // Assigning a new controller takes effect at the next look-up or frame, as SetController.
  AnimatorControllerPtr runtimeAnimatorController;
  float speed = 1;
  bool useUnscaledTime = false;

  void SetController(AnimatorControllerPtr c);
  // Starts a state from `normalizedTime` (0 = its start); logged when there is no such state.
  void Play(std::string_view stateName, float normalizedTime = 0);
  std::string GetCurrentStateName() const;
  bool IsInState(std::string_view stateName) const;
  // Of the current state; keeps counting past 1 while a looping state runs.
  float GetNormalizedTime() const;

  void OnEnable() override;
  void OnDisable() override;
  void AnimationStep() override;

 private:
  void SyncController() const;
  void Enter(const AnimatorControllerState* s, double normalizedTime) const;
  void ApplyCurrent() const;
  // The controller in use and the state in it; mutable so that look-ups see a swap at once.
  mutable AnimatorControllerPtr applied_;
  mutable const AnimatorControllerState* state_ = nullptr;
  mutable std::string stateName_;
  mutable double time_ = 0;
  mutable bool fresh_ = false;
  mutable bool finished_ = false;
  mutable ClipBinding binding_;
};

}  // namespace zorbly
