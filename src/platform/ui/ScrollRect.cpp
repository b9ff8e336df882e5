/*
 * Scrolls a content rectangle behind a viewport: by dragging, by coasting and springing back, or
 * to a normalised position set from code. Bounds and positions are measured in the viewport's own
 * space, and MoveContentTo turns the result into a change of the content's anchoredPosition.
 * CalculateOffset gives the correction that brings the content back to its edges; OnDrag and
 * LateUpdate both build on it. A drag records its start in OnBeginDrag and places the content from
 * there, while LateUpdate measures the speed and uses it after the release.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/time/Time.h"

namespace zorbly {

static const bool kScrollRectRegistered = RegisterComponent<ScrollRect>("ScrollRect", [](FieldList<ScrollRect>& f) {
  f.Add("content", &ScrollRect::content);
  f.Add("viewport", &ScrollRect::viewport);
  f.Add("horizontal", &ScrollRect::horizontal);
  f.Add("vertical", &ScrollRect::vertical);
  f.Add("movementType", &ScrollRect::movementType);
  f.Add("elasticity", &ScrollRect::elasticity);
  f.Add("inertia", &ScrollRect::inertia);
  f.Add("decelerationRate", &ScrollRect::decelerationRate);
  f.Add("velocity", &ScrollRect::velocity);
  f.Add("onValueChanged", &ScrollRect::onValueChanged);
  f.Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
  f.Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
});

namespace {
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Set(Vector2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }

// How far past an edge the content goes for a pull of `over`: less and less as it stretches.
float RubberDelta(float over, float viewSize) {
  // The result nears viewSize but stays below it, with the sign of the pull. In a view of 100, a
  // pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(over);
}

// Moves current towards target like a damped spring. speed is updated in place, so the caller has
// to keep it from frame to frame.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * e;
  float out = target + (change + temp) * e;
  // A step that passes the target lands exactly on it with zero speed, so the content does not
  // swing about the edge.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = (out - target) / dt;
  }
  return out;
}
}  // namespace

// Null when no viewport is set and this object's own transform is no RectTransform, so callers
// check the result.
RectTransform* ScrollRect::View() {
  if (RectTransform* v = viewport.get()) return v;
  return FastCast<RectTransform>(transform());
}

Vector2 ScrollRect::ScreenToView(Vector2 screen) {
  RectTransform* v = View();
  if (!v) return screen;
  return v->WorldMatrix().Inverse().Apply(screen);
}

ScrollRect::Bounds ScrollRect::ViewBounds() {
  RectTransform* v = View();
  if (!v) return {};
  Rect r = v->rect();
  return {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
}

// Takes the box around the four corners in view space, so rotated content counts with its full
// extent. The size is the content's real one; CalculateOffset widens small content on its own
// copies.
ScrollRect::Bounds ScrollRect::ContentBounds() {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return ViewBounds();
  Vector2 corners[4];
  c->GetWorldCorners(corners);
  Transform::Affine inv = v->WorldMatrix().Inverse();
  Bounds b{inv.Apply(corners[0]), inv.Apply(corners[0])};
  for (auto& p : corners) {
    Vector2 l = inv.Apply(p);
    b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
    b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
  }
  return b;
}

// Returns the shift that would bring the content back to its edges after a move by delta; zero on
// an axis that is in range or switched off. With a view of 0..100 and content at 10..210 there is
// a gap of 10 at the low edge, so the offset is -10.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Bounds view = ViewBounds();
  Bounds cb = ContentBounds();
  RectTransform* c = content.get();
  Vector2 pivot = c ? c->pivot : Vector2{0.5f, 0.5f};
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float cmin = Get(cb.min, axis) + Get(delta, axis), cmax = Get(cb.max, axis) + Get(delta, axis);
    float vmin = Get(view.min, axis), vmax = Get(view.max, axis);
    // Content smaller than the view behaves as if it filled the view around its pivot.
    float excess = (vmax - vmin) - (cmax - cmin);
    // In a view of 0..100 with a pivot of 0.5, content at 30..90 is treated as 10..110. The offset
    // is then -10, and the content settles in the middle at 20..80.
    if (excess > 0) {
      cmin -= excess * Get(pivot, axis);
      cmax += excess * (1 - Get(pivot, axis));
    }
    if (cmin > vmin) Set(offset, axis, vmin - cmin);
    else if (cmax < vmax) Set(offset, axis, vmax - cmax);
  }
  return offset;
}

Vector2 ScrollRect::ContentPosition() {
  // The content's place as seen from the view: its pivot in view space.
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return {};
  c->SyncWithParents();
  Vector2 world = c->WorldMatrix().Apply({0, 0});
  return v->WorldMatrix().Inverse().Apply(world);
}

void ScrollRect::MoveContentTo(Vector2 target) {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return;
  Vector2 now = ContentPosition();
  Vector2 d = target - now;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  if (d.x == 0 && d.y == 0) return;
  // View-space step to the content parent's space, where anchoredPosition lives.
  Transform::Affine vm = v->WorldMatrix();
  // Only the linear part of the matrix is used, because a step must not pick up a translation.
  // With the view and the content's parent both at scale 2, a step of 10 is 20 in world space and
  // 10 again in the parent's.
  Vector2 worldStep{vm.a * d.x + vm.c * d.y, vm.b * d.x + vm.d * d.y};
  Vector2 parentStep = worldStep;
  if (Transform* p = c->parent()) {
    Transform::Affine pi = p->WorldMatrix().Inverse();
    parentStep = {pi.a * worldStep.x + pi.c * worldStep.y, pi.b * worldStep.x + pi.d * worldStep.y};
  }
  c->anchoredPosition += parentStep;
  c->SyncLocalPosition();
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  if (!isActiveAndEnabled() || !content) return;
  dragging_ = true;
  velocity = {};
  // From where the finger went down: the travel before the drag began is not lost.
  pointerStart_ = ScreenToView(e.pressPosition);
  contentStart_ = ContentPosition();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_ || !isActiveAndEnabled() || !content) return;
  Vector2 pointer = ScreenToView(e.position);
  Vector2 pos = contentStart_ + (pointer - pointerStart_);
  Vector2 offset = CalculateOffset(pos - ContentPosition());
  pos += offset;
  if (movementType == MovementType::Elastic) {
    Bounds view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
      float o = Get(offset, axis);
      // pos already sits on the edge here, and part of the pull is given back. Dragged 100 past
      // the edge of a view of 100, the content goes about 35.5 past it.
      if (o != 0) Set(pos, axis, Get(pos, axis) - RubberDelta(o, Get(view.max, axis) - Get(view.min, axis)));
    }
  }
  MoveContentTo(pos);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
  havePrev_ = false;
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  float dt = Time::unscaledDeltaTime;  // menus scroll while the game is paused
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
    Vector2 pos = ContentPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float v = Get(velocity, axis);
      if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
        float p = SmoothDamp(Get(pos, axis), Get(pos, axis) + Get(offset, axis), v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
        Set(pos, axis, p);
      } else if (inertia) {
        // The power makes the slowdown independent of the frame rate: at 0.135, a speed of 1000 is
        // down to 135 after one second, however many frames that took.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        Set(pos, axis, Get(pos, axis) + v * dt);
      } else {
        v = 0;
      }
      Set(velocity, axis, v);
    }
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - ContentPosition());
    MoveContentTo(pos);
  }
  if (dragging_ && inertia && dt > 0 && havePrev_) {
    Vector2 now = ContentPosition();
    Vector2 v = (now - prevPosition_) / dt;
    // Blends towards the latest speed instead of copying it, so a single odd frame before the
    // release does not decide the throw. With dt at 0.02 it goes a fifth of the way.
    velocity = Vector2::Lerp(velocity, v, dt * 10);
  }
  prevPosition_ = ContentPosition();
  havePrev_ = true;
  Vector2 n = normalizedPosition();
  if (!(n == lastNormalized_)) {
    // lastNormalized_ starts at -1, so the first frame only records the position.
    bool first = lastNormalized_.x < -0.5f;
    lastNormalized_ = n;
    if (!first) onValueChanged.Invoke(n);
  }
}

// Distance scrolled over distance available: a view of 0..100 with content at -50..250 gives 50 /
// 200 = 0.25. Content pulled past an edge reads outside 0..1.
float ScrollRect::Normalized(int axis) {
  Bounds view = ViewBounds();
  Bounds cb = ContentBounds();
  float csize = Get(cb.max, axis) - Get(cb.min, axis);
  float vsize = Get(view.max, axis) - Get(view.min, axis);
  float vmin = Get(view.min, axis), cmin = Get(cb.min, axis);
  if (csize <= vsize) return vmin > cmin ? 1.f : 0.f;
  return (vmin - cmin) / (csize - vsize);
}

void ScrollRect::SetNormalized(int axis, float value) {
  Bounds view = ViewBounds();
  Bounds cb = ContentBounds();
  float csize = Get(cb.max, axis) - Get(cb.min, axis);
  float vsize = Get(view.max, axis) - Get(view.min, axis);
  if (csize <= vsize) return;  // nothing to scroll along this axis
  // The inverse of Normalized: 0.25 in that example gives 0 - 0.25 * 200 = -50. value is not
  // clamped, so the content can be put past an edge.
  float want = Get(view.min, axis) - value * (csize - vsize);  // content min for this value
  float step = want - Get(cb.min, axis);
  if (std::fabs(step) < 1e-4f) return;
  Vector2 pos = ContentPosition();
  Set(pos, axis, Get(pos, axis) + step);
  // Moving along an axis that is switched off for the pointer is still allowed from code.
  bool h = horizontal, v = vertical;
  horizontal = vertical = true;
  MoveContentTo(pos);
  horizontal = h;
  vertical = v;
  // Leftover speed would carry the content away from the place just set.
  velocity = {};
}

Vector2 ScrollRect::normalizedPosition() { return {Normalized(0), Normalized(1)}; }
void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalized(0, p.x);
  SetNormalized(1, p.y);
}
float ScrollRect::horizontalNormalizedPosition() { return Normalized(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
float ScrollRect::verticalNormalizedPosition() { return Normalized(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }

}  // namespace zorbly
