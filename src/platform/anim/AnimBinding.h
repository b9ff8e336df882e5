#pragma once
// Shared by Animation and Animator: a clip's curves bound to the objects they drive, the
// per-frame registry, and event dispatch.
#include <memory>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace zorbly {

class ColorTarget;

// The curves of one clip, resolved under one root object.
class ClipBinding {
 public:
  // Resolves every curve's path again; missing objects are logged once per binding.
  void Bind(const AnimationClipPtr& clip, GameObject* root);
  void Reset() { targets_.clear(), clip_.reset(), root_.reset(); }
  bool BoundTo(const AnimationClip* clip, const GameObject* root) const {
    return clip_.get() == clip && root_.get() == root && root != nullptr;
  }
  size_t size() const { return targets_.size(); }
  // Current value of curve i's target (0 when it is gone).
  float Read(size_t i) const;
  void Write(size_t i, float v);
  // Samples the clip at `t` and writes every curve, blended over the current values by
  // `weight` (1 overwrites). With `from` the blend starts from those values instead.
  void Apply(float t, float weight, const std::vector<float>* from = nullptr);
  std::vector<float> Snapshot() const;

 private:
  struct Target {
    Ref<GameObject> object;
    Ref<Component> colorOwner;  // the component that implements ColorTarget
    ColorTarget* color = nullptr;
    bool ok = false;
  };
  AnimationClipPtr clip_;
  Ref<GameObject> root_;
  std::vector<Target> targets_;
};

// Calls the reflected method named by the event on every component of `obj` that has one.
void FireAnimationEvent(GameObject* obj, const AnimationEventKey& e, const std::string& clipName);
// Fires the clip's events whose times fall in the unwrapped interval (from, to]; `includeStart`
// also takes an event exactly at `from` (the first step after a restart).
void FireAnimationEvents(const AnimationClip& clip, WrapMode mode, double from, double to, bool includeStart,
                         GameObject* obj);

// Components stepped once per frame in EnginePhase::Animation, in the order they were enabled.
class AnimatedComponent : public Component {
 public:
  AnimatedComponent() = default;
  ~AnimatedComponent() override;
  virtual void AnimationStep() = 0;
  bool inAnimationPhase() const { return joined_; }

 protected:
  void JoinAnimationPhase();
  void LeaveAnimationPhase();

 private:
  bool joined_ = false;
};

}  // namespace zorbly
