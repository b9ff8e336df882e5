#pragma once
// The wall-to-wall mode's controller: every tap pushes up and to the same side; the side
// changes only when the ball hits a wall, and then points back across the course, away from
// the wall it hit. The in-game page turns its arrow on the same wall event.
#include "player/TapPlayer.h"

namespace zorbly {

class WallToWall : public TapPlayer {
 public:
  void OnTap() override;
  // Handler of onPlayerHitWall (at most one every 0.05 s).
  void OnPlayerHitWall();

 protected:
  void Subscribe(EventManager& ev) override;
  void Unsubscribe(EventManager& ev) override;
};

}  // namespace zorbly
