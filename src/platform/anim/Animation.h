#pragma once
// Plays named clips on an object and its children.
//
//   auto* anim = obj->AddComponent<Animation>();
//   anim->AddClip(AnimationClips::Load("anim/PopIn"), "PopIn");
//   anim->Play("PopIn");                  // restarts from time 0
//   anim->CrossFade("Idle", 0.25f);       // blends from the current pose
//   (*anim)["Idle"]->speed = 2;
//
// Clips advance in EnginePhase::Animation (after Update and routines, before LateUpdate)
// by Time::deltaTime, or by Time::unscaledDeltaTime with useUnscaledTime (menus keep
// animating while the game is paused).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimBinding.h"
#include "platform/anim/AnimationClip.h"

namespace zorbly {

class Animation;

class AnimationState {
 public:
  const std::string& name() const { return name_; }
  const AnimationClipPtr& clip() const { return clip_; }
  float speed = 1;
  float weight = 1;
  bool enabled = false;  // playing: advanced and applied every frame
  WrapMode wrapMode = WrapMode::Once;

  // Unwrapped seconds played (loops keep counting); setting it samples the clip there.
  float time() const { return static_cast<float>(time_); }
  void SetTime(float t);
  float normalizedTime() const;
  void SetNormalizedTime(float t);
  float length() const;

 private:
  friend class Animation;
  Animation* owner_ = nullptr;
  std::string name_;
  AnimationClipPtr clip_;
  double time_ = 0;
  bool fresh_ = false;  // no step since (re)start: events exactly at the start still fire
  ClipBinding binding_;
  // Cross-fade: blend from the pose captured when it began.
  std::vector<float> fadeFrom_;
  float fadeLength_ = 0;
  float fadeElapsed_ = 0;
};

class Animation : public AnimatedComponent {
 public:
  Animation() = default;

  std::vector<AnimationClipPtr> clips;
  AnimationClipPtr clip;  // the default clip, played by Play() and playAutomatically
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;  // Default: each clip's own mode
  bool useUnscaledTime = false;

  // false (logged for a name) when there is nothing to play.
  bool Play();
  bool Play(std::string_view name);
  // Stops without touching the animated values; the state's time goes back to 0.
  void Stop();
  void Stop(std::string_view name);
  void CrossFade(std::string_view name, float fadeLength = 0.3f);
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  AnimationState* GetState(std::string_view name);
  // Applies every enabled state at its current time, without advancing.
  void Sample();
  void AddClip(AnimationClipPtr clip, std::string name = {});
  int GetClipCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void AnimationStep() override;

 private:
  friend class AnimationState;
  void SyncStates();
  AnimationState* Restart(AnimationState& s);
  void Apply(AnimationState& s);
  std::vector<std::unique_ptr<AnimationState>> states_;
  size_t syncedClips_ = static_cast<size_t>(-1);
  const AnimationClip* syncedDefault_ = nullptr;
};

}  // namespace zorbly
