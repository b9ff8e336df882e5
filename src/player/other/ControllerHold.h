#pragma once
// The hold that stands in for an idle state in the controllers that have none of their own.
#include "player/BasePlayer.h"

namespace zorbly::controllerkit {

// The hold of a controller that has no idle state: the player manager still idles the ball on
// the main page, after a continue and in the tutorial. The ball is held where it is (no
// motion, no gravity, upright, no turning), shown with the respawn clip, and waits: outside
// the main page taps are ignored until play resumes; on the main page the manager's dead flag
// already keeps them out, so the run's opening tap still reaches the controller.
struct Hold {
  bool still = false;  // the ball neither moves nor turns until play resumes
  bool held = false;   // and taps wait too (not on the main page)

  // Play goes on (activation, death): nothing held.
  void Clear() { still = held = false; }

  // Holds the ball; logs once per controller kind that the hold stands in for an idle state.
  void Enter(BasePlayer& p, const char* kind);
  // Ends the hold and gives the body the gravity scale it plays with.
  void Release(BasePlayer& p, float gravityScale);
};

}  // namespace zorbly::controllerkit
