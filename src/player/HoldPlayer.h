#pragma once
// The hold mode's controller: the jump fires when the finger is lifted, and its height grows
// with how long the finger was held, up to maxMupltiplier seconds.
#include "player/TapPlayer.h"

namespace zorbly {

class HoldPlayer : public TapPlayer {
 public:
  float maxMupltiplier = 0.6f;  // longest hold, in seconds, that still adds height
  // ---- running state ----
  float currentHoldTime = 0;    // seconds the present touch has been held

  void ActivatePlayer() override;
  void DeactivatePlayer() override;
  // The push: up by pushForce times the hold (at most maxMupltiplier seconds), to the side the
  // default tap would choose; the hold starts again from 0.
  void OnTap() override;

 protected:
  // With exactly one touch: a resting or moving one adds the frame's time, a lifted or
  // cancelled one jumps, one that began this frame does nothing yet.
  void ReadTouches() override;
};

}  // namespace zorbly
