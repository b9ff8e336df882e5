/*
 * Supplies the controllers with small operations on body, transform and visual, and builds from
 * them the hold that replaces an idle state. The helpers that take a body pointer do nothing when
 * it is null, while SetAngle falls back to the transform. Hold::Enter stops and straightens the
 * ball before showing it, and Release returns gravity and clears both flags.
 */
#include "player/other/ControllerKit.h"

#include <set>
#include <string>

#include "core/RunView.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/physics/Rigidbody2D.h"

namespace zorbly::controllerkit {

bool TapBegan() { return Input::touchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Began; }

void Stop(Rigidbody2D* rb, bool gravityOff) {
  if (!rb) return;
  rb->SetVelocity({0, 0});
  rb->SetAngularVelocity(0);
  if (gravityOff) rb->gravityScale = 0;
}

void CapSpeed(Rigidbody2D* rb, float maxSpeed) {
  if (!rb) return;
  Vector2 v = rb->velocity();
  if (v.sqrMagnitude() > maxSpeed * maxSpeed) rb->SetVelocity(Vector2::ClampMagnitude(v, maxSpeed));
}

void Turn(Rigidbody2D* rb, float degrees) {
  // A zero turn requests no move at all, so a stopped spinner leaves the body's rotation alone.
  if (rb && degrees != 0) rb->MoveRotation(rb->rotation() + degrees);
}

void SetAngle(BasePlayer& p, float degrees) {
  if (Rigidbody2D* body = p.rb.get()) body->SetRotation(degrees);
  else p.transform()->SetRotation(degrees);
}

void Show(BasePlayer& p) {
  p.gameObject->SetActive(true);
  if (BaseVisualPlayer* v = p.visual.get()) v->ActivateVisualPlayer();
}

void PlayDeath(BasePlayer& p) {
  if (BaseVisualPlayer* v = p.visual.get()) v->PlayDeathAnimation();
}

void Hold::Enter(BasePlayer& p, const char* kind) {
  static std::set<std::string> told;
  // The set is shared by all holds, and insert reports false for a kind it already has, so later
  // holds of that kind stay quiet.
  if (told.insert(kind).second)
    Log::Info(std::string(kind) + " has no idle state: the ball is held still until play resumes");
  Stop(p.rb.get(), true);
  SetAngle(p, 0);
  still = true;
  held = !Run().OnMainPage();
  Show(p);
  if (BaseVisualPlayer* v = p.visual.get()) v->PlayRespawnAnimation();
}

void Hold::Release(BasePlayer& p, float gravityScale) {
  if (Rigidbody2D* body = p.rb.get()) body->gravityScale = gravityScale;
  Clear();
}

}  // namespace zorbly::controllerkit
