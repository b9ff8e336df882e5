#pragma once
// The default tap controller: each tap zeroes the ball's motion and gives it a fresh impulse
// up and to one side. The three-point mode uses it as is; the other mode controllers vary
// its tap rule (they share its motion through TapPlayer).
#include "player/TapPlayer.h"

namespace zorbly {

class DefaultPlayer : public TapPlayer {
 public:
  bool canScore = false;  // canJump at the last tap that jumped (the three-point rule)
  bool canJump = true;    // false while the ball is inside a three-point zone

  void ActivatePlayer() override;
  void OnTap() override;
  bool CanScore() const override { return canScore; }

  void SetCanJump(bool _isInside);

 protected:
  // The three-point zones' event, in the three-point mode.
  void Subscribe(EventManager& ev) override;
  void Unsubscribe(EventManager& ev) override;

 private:
  bool canJumpSubscribed_ = false;
};

// A template may carry it; it does nothing.
class DefaultPlayerInput : public Component {};

}  // namespace zorbly
