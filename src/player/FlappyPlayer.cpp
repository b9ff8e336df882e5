#include "player/FlappyPlayer.h"

#include "core/EventManager.h"
#include "player/TapPlayerFields.h"

namespace zorbly {

namespace {
// degree and normalTap are read with the others but play no part in a flappy push.
const bool registered =
    RegisterComponent<FlappyPlayer>("FlappyPlayer", [](FieldList<FlappyPlayer>& f) { AddTapPlayerFields(f); });
}  // namespace

void FlappyPlayer::ActivatePlayer() {
  TapPlayer::ActivatePlayer();
  isInsideCircle = true;
  isPerfect = true;
}

void FlappyPlayer::OnTap() {
  if (inIdleState) return;
  isPerfect = !isInsideCircle;
  Push(0, pushForce);
  EventManager::Instance().SendOnPlayerJumpEvent();
}

}  // namespace zorbly
