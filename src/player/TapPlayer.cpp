/*
 * Turns touches into stop-and-push impulses on a 2D body and caps the speed that results. Each
 * frame Update reads the touches first and records the ball's position last, so a tap can compare
 * the present position with the previous frame's. OnTap comes from the derived controllers: the
 * timed one picks a side with ChooseSide and hands the impulse to Push. Death and finish arrive as
 * events, raise the shared PlayerManager::isPlayerDead and take gravity away, which ActivatePlayer
 * gives back.
 */
#include "player/TapPlayer.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/RunView.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
// Abstract: named for look-ups, never created from data.
const bool registered = RegisterComponent<TapPlayer>("TapPlayer");
}  // namespace

void TapPlayer::Awake() {
  BasePlayer::Awake();
  // Read before any hold can alter them: Push leaves a held body with kFreezePositionX, so the
  // body itself can no longer tell what to restore.
  if (Rigidbody2D* body = rb.get()) configuredConstraints_ = body->constraints();
}

void TapPlayer::Start() { lastPosition = BallPosition(); }

void TapPlayer::OnDestroy() { UnregisterToEvents(); }

Vector2 TapPlayer::BallPosition() const {
  if (Rigidbody2D* body = rb.get()) return body->position();
  return Vector2(transform()->position());
}

void TapPlayer::Freeze() {
  if (Rigidbody2D* body = rb.get()) {
    body->SetVelocity({0, 0});
    body->gravityScale = 0;
  }
}

void TapPlayer::ActivatePlayer() {
  const UserData* profile = Run().Profile();
  if (Rigidbody2D* body = rb.get()) {
    if (profile && !profile->playedTutorial) {
      body->SetConstraints(kFreezeAll);
      heldForFirstRun_ = true;
    } else if (heldForFirstRun_) {
      // The first run's hold left only the horizontal axis frozen; later runs get the
      // template's constraints back so the ball can move sideways again.
      body->SetConstraints(configuredConstraints_);
      heldForFirstRun_ = false;
    }
  }
  inIdleState = false;
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
  PlayerManager::isPlayerDead = false;
  gameObject->SetActive(true);
  if (BaseVisualPlayer* v = visual.get()) v->ActivateVisualPlayer();
}

void TapPlayer::DeactivatePlayer() {
  gameObject->SetActive(false);
  inIdleState = false;
}

void TapPlayer::EnterIdleState() {
  if (Rigidbody2D* body = rb.get()) {
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
    body->gravityScale = 0;
    body->SetRotation(0);
  }
  transform()->SetRotation(0);
  if (!Run().OnMainPage()) inIdleState = true;
  gameObject->SetActive(true);
  if (BaseVisualPlayer* v = visual.get()) {
    v->ActivateVisualPlayer();
    v->PlayRespawnAnimation();
  }
}

void TapPlayer::ExitIdleState() {
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
  // Cleared before OnTap, because the timed and wall-to-wall taps return without a push while it
  // is set.
  inIdleState = false;
  OnTap();
}

void TapPlayer::RegisterToEvents() {
  // A repeated call adds nothing, so one UnregisterToEvents is enough to undo the registration.
  if (subscribed_) return;
  EventManager& ev = EventManager::Instance();
  ev.onPlayerDeath.Add(this, &TapPlayer::OnPlayerDeath);
  ev.onFinishLevel.Add(this, &TapPlayer::OnFinishLevel);
  Subscribe(ev);
  subscribed_ = true;
}

void TapPlayer::UnregisterToEvents() {
  if (!subscribed_) return;
  EventManager& ev = EventManager::Instance();
  ev.onPlayerDeath.Remove(this, &TapPlayer::OnPlayerDeath);
  ev.onFinishLevel.Remove(this, &TapPlayer::OnFinishLevel);
  Unsubscribe(ev);
  subscribed_ = false;
}

void TapPlayer::Update() {
  if (!Run().PlayerDead()) ReadTouches();
  // Must follow ReadTouches: recorded before it, the position would be compared with itself and
  // ChooseSide without normalTap would give -1 each time.
  lastPosition = BallPosition();
}

void TapPlayer::ReadTouches() {
  if (Input::touchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Began) OnTap();
}

int TapPlayer::ChooseSide() {
  // With normalTap the starting 1 becomes -1 on the first tap and 1 on the second. Without it, a
  // ball that went from x 2.0 to 1.5 gets 1, a push to the right.
  if (normalTap) modifier = -modifier;
  else modifier = lastPosition.x > BallPosition().x ? 1 : -1;
  return modifier;
}

void TapPlayer::Push(float x, float y) {
  Rigidbody2D* body = rb.get();
  if (!body) return;
  if ((body->constraints() & kFreezeAll) == kFreezeAll) body->SetConstraints(kFreezePositionX);
  // Zeroed before the impulse, so a tap gives the same launch whether the ball was falling or
  // rising; in the other order the push would be lost.
  body->SetVelocity({0, 0});
  body->AddImpulse({x, y});
}

void TapPlayer::FixedUpdate() {
  Rigidbody2D* body = rb.get();
  if (!body) return;
  Vector2 v = body->velocity();
  // Comparing squares needs no root. With a cap of 20 the threshold is 400: (12, 16) passes
  // unchanged and (30, 40) becomes (12, 16).
  if (v.sqrMagnitude() > gravityMaxSpeed * gravityMaxSpeed) body->SetVelocity(Vector2::ClampMagnitude(v, gravityMaxSpeed));
  float w = body->angularVelocity();
  if (w > angularMaxSpeed || w < -angularMaxSpeed) body->SetAngularVelocity(std::clamp(w, -angularMaxSpeed, angularMaxSpeed));
}

void TapPlayer::OnPlayerDeath() {
  Freeze();
  inIdleState = false;
  PlayerManager::isPlayerDead = true;
  if (BaseVisualPlayer* v = visual.get()) v->PlayDeathAnimation();
}

void TapPlayer::OnFinishLevel() {
  Freeze();
  PlayerManager::isPlayerDead = true;
}

}  // namespace zorbly
