#include "player/DefaultPlayer.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/RunView.h"
#include "levels/LevelLoaderManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<DefaultPlayer>("DefaultPlayer", [](FieldList<DefaultPlayer>& f) {
  f.Add("pushForce", &DefaultPlayer::pushForce);
  f.Add("ingameGravityScale", &DefaultPlayer::ingameGravityScale);
  f.Add("gravityMaxSpeed", &DefaultPlayer::gravityMaxSpeed);
  f.Add("degree", &DefaultPlayer::degree);
  f.Add("normalTap", &DefaultPlayer::normalTap);
  f.Add("angularMaxSpeed", &DefaultPlayer::angularMaxSpeed);
  f.Add("modifier", &DefaultPlayer::modifier);
  f.Add("inIdleState", &DefaultPlayer::inIdleState);
  f.Add("canScore", &DefaultPlayer::canScore);
  f.Add("canJump", &DefaultPlayer::canJump);
  f.Method("OnTap", &DefaultPlayer::OnTap);
});
const bool registeredInput = RegisterComponent<DefaultPlayerInput>("DefaultPlayerInput");

// The player type the three-point subscription depends on: the manager's in the game scene,
// the test driver's elsewhere.
bool RunsThreePointLimit(const Component& c) {
  Scene* s = c.gameObject ? c.gameObject->scene() : nullptr;
  if (!s) s = Scene::Active();
  if (s && s->buildIndex == 0) {
    PlayerManager* pm = c.GetComponentInParent<PlayerManager>();
    if (!pm) pm = PlayerManager::Instance();
    return pm && pm->currentPlayerType == PlayerType::ThreePointLimit;
  }
  const LevelInfoPtr& l = LevelLoaderManager::currentLevel;
  return l && l->currentGameplay == PlayerType::ThreePointLimit;
}
}  // namespace

void DefaultPlayer::Awake() {
  BasePlayer::Awake();
  if (Rigidbody2D* body = rb.get()) configuredConstraints_ = body->constraints();
}

void DefaultPlayer::Start() { lastPosition = BallPosition(); }

Vector2 DefaultPlayer::BallPosition() const {
  if (Rigidbody2D* body = rb.get()) return body->position();
  return Vector2(transform()->position());
}

void DefaultPlayer::Freeze() {
  if (Rigidbody2D* body = rb.get()) {
    body->SetVelocity({0, 0});
    body->gravityScale = 0;
  }
}

void DefaultPlayer::ActivatePlayer() {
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
  canJump = true;
  PlayerManager::isPlayerDead = false;
  gameObject->SetActive(true);
  if (BaseVisualPlayer* v = visual.get()) v->ActivateVisualPlayer();
}

void DefaultPlayer::DeactivatePlayer() {
  gameObject->SetActive(false);
  inIdleState = false;
}

void DefaultPlayer::EnterIdleState() {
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

void DefaultPlayer::ExitIdleState() {
  if (Rigidbody2D* body = rb.get()) body->gravityScale = ingameGravityScale;
  inIdleState = false;
  OnTap();
}

void DefaultPlayer::RegisterToEvents() {
  EventManager& ev = EventManager::Instance();
  if (!subscribed_) {
    ev.onPlayerDeath.Add(this, &DefaultPlayer::OnPlayerDeath);
    ev.onFinishLevel.Add(this, &DefaultPlayer::OnFinishLevel);
    subscribed_ = true;
  }
  if (!canJumpSubscribed_ && RunsThreePointLimit(*this)) {
    ev.onThreeTimeLimit.Add(this, &DefaultPlayer::SetCanJump);
    canJumpSubscribed_ = true;
  }
}

void DefaultPlayer::UnregisterToEvents() {
  EventManager& ev = EventManager::Instance();
  if (subscribed_) {
    ev.onPlayerDeath.Remove(this, &DefaultPlayer::OnPlayerDeath);
    ev.onFinishLevel.Remove(this, &DefaultPlayer::OnFinishLevel);
    subscribed_ = false;
  }
  if (canJumpSubscribed_) {
    ev.onThreeTimeLimit.Remove(this, &DefaultPlayer::SetCanJump);
    canJumpSubscribed_ = false;
  }
}

void DefaultPlayer::OnDestroy() { UnregisterToEvents(); }

void DefaultPlayer::Update() {
  if (!Run().PlayerDead() && Input::touchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Began)
    OnTap();
  lastPosition = BallPosition();
}

void DefaultPlayer::OnTap() {
  if (!inIdleState) {
    canScore = canJump;
    if (Rigidbody2D* body = rb.get()) {
      if ((body->constraints() & kFreezeAll) == kFreezeAll) body->SetConstraints(kFreezePositionX);
      body->SetVelocity({0, 0});
      if (normalTap) modifier = -modifier;
      else modifier = lastPosition.x > BallPosition().x ? 1 : -1;
      body->AddImpulse({degree * static_cast<float>(modifier), pushForce});
    } else {
      if (normalTap) modifier = -modifier;
      else modifier = lastPosition.x > BallPosition().x ? 1 : -1;
    }
    EventManager::Instance().SendOnPlayerJumpEvent();
  }
  if (!canJump && CurrentRunGameplay() == PlayerType::ThreePointLimit) EventManager::Instance().SendCantJump();
}

void DefaultPlayer::FixedUpdate() {
  Rigidbody2D* body = rb.get();
  if (!body) return;
  Vector2 v = body->velocity();
  if (v.sqrMagnitude() > gravityMaxSpeed * gravityMaxSpeed) body->SetVelocity(Vector2::ClampMagnitude(v, gravityMaxSpeed));
  float w = body->angularVelocity();
  if (w > angularMaxSpeed || w < -angularMaxSpeed) body->SetAngularVelocity(std::clamp(w, -angularMaxSpeed, angularMaxSpeed));
}

void DefaultPlayer::OnPlayerDeath() {
  Freeze();
  inIdleState = false;
  PlayerManager::isPlayerDead = true;
  if (BaseVisualPlayer* v = visual.get()) v->PlayDeathAnimation();
}

void DefaultPlayer::OnFinishLevel() {
  Freeze();
  PlayerManager::isPlayerDead = true;
}

void DefaultPlayer::SetCanJump(bool _isInside) { canJump = !_isInside; }

}  // namespace zorbly
