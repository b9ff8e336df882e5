/*
 * Finds the controller's rigid body when it wakes, and hands the visual over by reparenting its
 * transform.
 */
#include "player/BasePlayer.h"

#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

void BasePlayer::Awake() { rb = GetComponent<Rigidbody2D>(); }

void BasePlayer::AttachVisual(BaseVisualPlayer* _visual) {
  visual = _visual;
  if (!_visual) return;
  Transform* t = _visual->transform();
  t->SetParent(transform(), false);
  // Zeroing x and y centres the visual on the controller, while its own local z is kept so its
  // depth offset does not change.
  t->SetLocalPosition(Vector3{0, 0, t->localPosition().z});
}

void BasePlayer::DetachVisual() {
  BaseVisualPlayer* v = visual.get();
  if (!v) return;
  v->transform()->SetParent(nullptr, true);
  visual.reset();
}

}  // namespace zorbly

namespace zorbly {
namespace {
// Abstract: named for look-ups, never created from data.
const bool registeredBase = RegisterComponent<BasePlayer>("BasePlayer");
const bool registeredBaseVisual = RegisterComponent<BaseVisualPlayer>("BaseVisualPlayer");
}  // namespace
}  // namespace zorbly
