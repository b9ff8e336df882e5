/*
 * Turns taps into impulses and records whether each may score under the three-point rule. In that
 * mode onThreeTimeLimit drives canJump through SetCanJump, and OnTap copies it to canScore when it
 * pushes the ball.
 */
#include "player/DefaultPlayer.h"

#include "core/EventManager.h"
#include "levels/LevelLoaderManager.h"
#include "platform/scene/Scene.h"
#include "player/PlayerManager.h"
#include "player/TapPlayerFields.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<DefaultPlayer>("DefaultPlayer", [](FieldList<DefaultPlayer>& f) {
  AddTapPlayerFields(f);
  f.Add("inIdleState", &DefaultPlayer::inIdleState);
  f.Add("canScore", &DefaultPlayer::canScore);
  f.Add("canJump", &DefaultPlayer::canJump);
});
const bool registeredInput = RegisterComponent<DefaultPlayerInput>("DefaultPlayerInput");

// The player type the three-point subscription depends on: the manager's in the game scene,
// the test driver's elsewhere.
bool RunsThreePointLimit(const Component& c) {
  Scene* s = c.gameObject ? c.gameObject->scene() : nullptr;
  if (!s) s = Scene::Active();
  if (s && s->buildIndex == 0) {
    PlayerManager* pm = c.GetComponentInParent<PlayerManager>();
    // Covers a controller that is not parented under a manager.
    if (!pm) pm = PlayerManager::Instance();
    return pm && pm->currentPlayerType == PlayerType::ThreePointLimit;
  }
  const LevelInfoPtr& l = LevelLoaderManager::currentLevel;
  return l && l->currentGameplay == PlayerType::ThreePointLimit;
}
}  // namespace

void DefaultPlayer::ActivatePlayer() {
  TapPlayer::ActivatePlayer();
  // A run that ended inside a zone would otherwise leave the next one starting with false.
  canJump = true;
}

void DefaultPlayer::Subscribe(EventManager& ev) {
  if (!RunsThreePointLimit(*this)) return;
  ev.onThreeTimeLimit.Add(this, &DefaultPlayer::SetCanJump);
  canJumpSubscribed_ = true;
}

void DefaultPlayer::Unsubscribe(EventManager& ev) {
  // Goes by the flag and not the mode, which may have changed since Subscribe.
  if (!canJumpSubscribed_) return;
  ev.onThreeTimeLimit.Remove(this, &DefaultPlayer::SetCanJump);
  canJumpSubscribed_ = false;
}

void DefaultPlayer::OnTap() {
  if (!inIdleState) {
    // canJump doesn't hold back the push: a tap inside a zone still moves the ball, but can't
    // score.
    canScore = canJump;
    int side = ChooseSide();
    Push(degree * static_cast<float>(side), pushForce);
    EventManager::Instance().SendOnPlayerJumpEvent();
  }
  // Outside the idle check, so an idle tap is announced too.
  if (!canJump && CurrentRunGameplay() == PlayerType::ThreePointLimit) EventManager::Instance().SendCantJump();
}

void DefaultPlayer::SetCanJump(bool _isInside) { canJump = !_isInside; }

}  // namespace zorbly
