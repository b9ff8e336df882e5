#include "field/BasketScript.h"

#include <cmath>

#include "core/EventManager.h"
#include "core/RunView.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/services/Device.h"
#include "player/FlappyPlayer.h"
#include "player/PlayerManager.h"

namespace zorbly {

namespace {
const bool registeredBasket = RegisterComponent<BasketScript>("BasketScript", [](FieldList<BasketScript>& f) {
  f.Add("player", &BasketScript::player);
  f.Add("anim", &BasketScript::anim);
  f.Add("collider", &BasketScript::collider);
  f.Add("DistanceFromPlayerToReset", &BasketScript::DistanceFromPlayerToReset);
  f.Add("ObjectsToAnimate", &BasketScript::ObjectsToAnimate);
  f.Add("ObjectsToHide", &BasketScript::ObjectsToHide);
  f.Add("explosionMat", &BasketScript::explosionMat);
  f.Add("Perfect", &BasketScript::Perfect);
  f.Add("fromAbove", &BasketScript::fromAbove);
  f.Method("Pass", &BasketScript::Pass);
});
const bool registeredRim =
    RegisterComponent<RimScript>("RimScript", [](FieldList<RimScript>& f) { f.Add("baset", &RimScript::baset); });
const bool registeredExplosion = RegisterComponent<BasketExplosion>("BasketExplosion", [](FieldList<BasketExplosion>& f) {
  f.Add("explodeParticle", &BasketExplosion::explodeParticle);
  f.Add("particleRender", &BasketExplosion::particleRender);
  f.Add("defaultExplosionTex", &BasketExplosion::defaultExplosionTex);
});

bool IsBall(const Collider2D* c) { return c && c->gameObject && c->gameObject->CompareTag("ball"); }

// Whether the last tap of the ball that is passing may score (the three-point rule): the
// ball's own controller, else the manager's current one.
bool PassingBallCanScore(const Collider2D* ball) {
  BasePlayer* p = ball ? ball->GetComponentInParent<BasePlayer>() : nullptr;
  if (!p) {
    if (PlayerManager* pm = PlayerManager::Instance()) p = pm->currentPlayer.get();
  }
  // With no controller to ask, the pass is allowed.
  return !p || p->CanScore();
}

PlayerManager* Manager() {
  if (PlayerManager* pm = Run().Player()) return pm;
  return PlayerManager::Instance();
}
}  // namespace

void BasketScript::Awake() { Perfect = true; }

// The arc cosine gives only 0 to 180 degrees, so the sign of the cross product tells the two sides
// apart. With up (0, 1), a ball at (1, 0) has cross -1 and gives 90; a ball at (-1, 0) has cross 1
// and gives 360 - 90 = 270. If either vector has zero length the result is 0, which counts as the
// upper side.
float BasketScript::GetDirectionsAngle(Vector2 basketUp, Vector2 ballBasketDir) {
  float lu = basketUp.magnitude(), ld = ballBasketDir.magnitude();
  float angle = 0;
  if (lu > 0 && ld > 0) {
    float c = (basketUp.x * ballBasketDir.x + basketUp.y * ballBasketDir.y) / (lu * ld);
    // Rounding can push the ratio slightly past 1 or -1, where acos would return NaN.
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    angle = std::acos(c) * Mathf::Rad2Deg;
  }
  float crossZ = basketUp.x * ballBasketDir.y - basketUp.y * ballBasketDir.x;
  if (crossZ > 0) {
    float r = 360 - angle;
    // For a tiny angle the float subtraction can round to 360 itself; returning 0 keeps the result
    // below 360.
    return r >= 360 ? 0 : r;
  }
  return angle;
}

float BasketScript::AngleTo(const GameObject& ball) const {
  // Measured against the basket's own up, so a tilted basket has its upper and lower sides tilted
  // with it.
  Vector2 up = transform()->up();
  Vector2 dir = Vector2(ball.transform->position()) - Vector2(transform()->position());
  return GetDirectionsAngle(up, dir);
}

void BasketScript::OnTriggerEnter2D(Collider2D* other) {
  if (!IsBall(other)) return;
  // Kept until the ball leaves, when OnTriggerExit2D compares it with the exit side; each new
  // entry decides it again.
  fromAbove = !IsLowerSide(AngleTo(*other->gameObject));
}

void BasketScript::OnTriggerExit2D(Collider2D* other) {
  if (!IsBall(other)) return;
  // No pass if the ball came from below, or went back up.
  if (!fromAbove || !IsLowerSide(AngleTo(*other->gameObject))) return;
  // A shot tapped inside a three-point zone does not count; the basket stays live.
  if (CurrentRunGameplay() == PlayerType::ThreePointLimit && !PassingBallCanScore(other)) {
    // Returning before Pass leaves the trigger enabled, so a later shot through this basket can
    // still score.
    EventManager::Instance().SendUnderpassEvent();
    return;
  }
  // The ball went through from above: the basket is passed.
  Pass();
}

void BasketScript::OnRimTouch(GameObject* _player) {
  // Perfect stays false while this ball is near; remembering the ball lets Update measure when it
  // has gone far enough to restore it.
  Perfect = false;
  player = _player;
}

void BasketScript::Update() {
  GameObject* p = player.get();
  if (!p) return;
  Vector2 d = Vector2(p->transform->position()) - Vector2(transform()->position());
  // The comparison is strict: with the default of 2, a ball exactly 2 units away is still near,
  // and one at 2.1 resets the basket.
  if (d.magnitude() > static_cast<float>(DistanceFromPlayerToReset)) {
    player.reset();
    Perfect = true;
  }
}

void BasketScript::Pass() {
  EventManager& ev = EventManager::Instance();
  PlayerManager* pm = Manager();
  // Three-point runs: a ball that may not score leaves the basket live; a scoring one
  // clears the three-point notice.
  if (CurrentRunGameplay() == PlayerType::ThreePointLimit) {
    BasePlayer* p = pm ? pm->currentPlayer.get() : nullptr;
    if (p && !p->CanScore()) return;
    ev.SendOnThreePointLimit(false);
  }
  // Close the basket and play its animations; hide what goes with it.
  if (Collider2D* c = collider.get()) c->SetEnabled(false);
  if (Animation* a = anim.get()) a->Play();
  for (auto& r : ObjectsToAnimate)
    if (Animation* a = r.get()) a->Play();
  for (auto& r : ObjectsToHide)
    if (GameObject* g = r.get()) Destroy(g);
  if (!ObjectsToAnimate.empty()) {
    if (Animation* first = ObjectsToAnimate.front().get())
      for (BoxCollider2D* b : first->gameObject->GetComponentsInChildren<BoxCollider2D>(true)) b->SetEnabled(false);
  }
  // Perfection is the rim rule (no rim touched on the way through), except in the flappy mode,
  // where the controller judges it: the last tap was made outside every three-point zone.
  if (CurrentRunGameplay() == PlayerType::FlappyPlayer)
    if (auto* flappy = dynamic_cast<FlappyPlayer*>(pm ? pm->currentPlayer.get() : nullptr)) Perfect = flappy->isPerfect;
  // A buzz, where the player has vibration on.
  if (Run().CanVibrate()) Device::Vibrate();
  // Tell whether the pass was perfect. The player manager sets the points of this pass synchronously.
  ev.SendPlayerPerfect(Perfect);
  // Score the pass: its points as the player manager set them (without one, 2 if perfect, else 1).
  int points = pm ? pm->coinMultiplier : (Perfect ? 2 : 1);
  ev.SendPlayerCoinEvent(points);
  // The rim bursts, with the current skin's explosion texture.
  std::shared_ptr<Texture> tex;
  if (pm) {
    const PlayerSkin& skin = pm->CurrentSkin();
    tex = explosionMat ? skin.rimExplosionTexture : skin.blueExplosionTexture;
  }
  ev.SendOnRimExplode(transform()->position(), tex);
  // A basket scores once.
  gameObject->SetActive(false);
}

void RimScript::OnCollisionEnter2D(const Collision2D& c) {
  // Contacts with anything but the ball leave Perfect untouched.
  if (!c.gameObject || !c.gameObject->CompareTag("ball")) return;
  if (BasketScript* b = baset.get()) b->OnRimTouch(c.gameObject);
}

void BasketExplosion::Start() {
  // The flag keeps the handler from being added twice, which could play the burst twice for one
  // event, and tells OnDestroy whether there is anything to remove.
  if (subscribed_) return;
  EventManager::Instance().onRimExplode.Add(this, &BasketExplosion::OnRimExplode);
  subscribed_ = true;
}

void BasketExplosion::OnDestroy() {
  // The event manager is reached through a shared instance, so the handler is removed here to keep
  // it from being called on a destroyed component.
  if (subscribed_) EventManager::Instance().onRimExplode.Remove(this, &BasketExplosion::OnRimExplode);
  subscribed_ = false;
}

void BasketExplosion::OnRimExplode(Vector3 _explodePosition, const std::shared_ptr<Texture>& _dieTex) {
  if (ParticleSystem* r = particleRender.get()) r->texture = _dieTex ? _dieTex : defaultExplosionTex;
  ParticleSystem* ps = explodeParticle.get();
  if (!ps) return;
  Vector3 at = _explodePosition;
  // The effect keeps its own depth and takes only x and y from the basket, so its placement in
  // front of or behind other objects doesn't change.
  at.z = ps->transform()->position().z;
  ps->transform()->SetPosition(at);
  // The object is activated before Play so that an effect left inactive in the scene can be shown.
  ps->gameObject->SetActive(true);
  ps->Play();
}

}  // namespace zorbly
