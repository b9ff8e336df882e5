#pragma once
// The flappy mode's controller: every tap pushes the ball straight up, and a pass counts as
// perfect only when the last tap was made outside every three-point zone (the collision
// handling tells it when the ball is in one; the basket reads isPerfect).
#include "player/TapPlayer.h"

namespace zorbly {

class FlappyPlayer : public TapPlayer {
 public:
  // ---- running state ----
  bool isInsideCircle = true;  // the ball is inside a three-point zone (from the collision handling)
  bool isPerfect = true;       // the last tap was made outside every zone (read by the basket)

  // Until the collision handling sees the ball leave a zone, it counts as inside one.
  void ActivatePlayer() override;
  void OnTap() override;
};

}  // namespace zorbly
