#pragma once
// Animations of course elements started by the ball's zones: a clip that loops from a point
// (AnimationLoop), wake-up zones (AnimationWakeUp) and a clip started by a binding
// (PlayAnimation).
#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class Animation;

class AnimationLoop : public Component {
 public:
  Ref<Animation> anim;
  std::string animName;
  float loopStartTime = 0;
  bool hasStarted = false;

  // (Re)starts the loop: from the next frame on, whenever the clip is not playing it is played,
  // from the start the first time and from `loopStartTime` afterwards.
  void StartAnim();

 private:
  Routine Loop();
};

class AnimationWakeUp : public Component {
 public:
  std::vector<Ref<Animation>> ObjectsToAnimate;
  bool animStarted = false;

  // Plays every animation and removes the zone (it fires once).
  void OnWakeUp();
  // Starts the animations the first time, then lets them run at speed 1.
  void StartAnim();
  // Freezes them where they are (speed 0).
  void StopAnim();

 private:
  void SetSpeed(float speed);
};

class PlayAnimation : public Component {
 public:
  Ref<Animation> triggerAnimation;
  void TriggerAnimation();
};

}  // namespace zorbly
