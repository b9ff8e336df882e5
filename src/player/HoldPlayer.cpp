/*
 * Turns the length of a hold into jump height: frame time gathers in currentHoldTime while a
 * single finger rests or moves, and lifting it calls OnTap, which spends that time.
 */
#include "player/HoldPlayer.h"

#include <algorithm>

#include "core/EventManager.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "player/TapPlayerFields.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<HoldPlayer>("HoldPlayer", [](FieldList<HoldPlayer>& f) {
  AddTapPlayerFields(f);
  f.Add("maxMupltiplier", &HoldPlayer::maxMupltiplier);
});
}  // namespace

void HoldPlayer::ActivatePlayer() {
  TapPlayer::ActivatePlayer();
  currentHoldTime = 0;
}

void HoldPlayer::DeactivatePlayer() {
  TapPlayer::DeactivatePlayer();
  currentHoldTime = 0;
}

void HoldPlayer::ReadTouches() {
  // With a second finger down nothing is added or fired, and the time gathered so far is kept.
  if (Input::touchCount() != 1) return;
  switch (Input::GetTouch(0).phase) {
    case TouchPhase::Stationary:
    case TouchPhase::Moved: currentHoldTime += Time::deltaTime; break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled: OnTap(); break;
    case TouchPhase::Began: break;
  }
}

void HoldPlayer::OnTap() {
  if (inIdleState) return;
  int side = ChooseSide();
  // With pushForce 10 and maxMupltiplier 0.6, a 0.3 s hold pushes 3 and a 1 s hold is capped at 6.
  float up = std::min(pushForce * currentHoldTime, pushForce * maxMupltiplier);
  Push(degree * static_cast<float>(side), up);
  EventManager::Instance().SendOnPlayerJumpEvent();
  currentHoldTime = 0;
}

}  // namespace zorbly
