/*
 * Turns anchors, pivot and offsets into a size and a localPosition, and answers hit and corner
 * queries from them. Sizes are worked out on demand up the parent chain, while positions are
 * stored and must be synced from the top down before the world matrix is used. Each sync also
 * folds moves made directly on localPosition back into anchoredPosition, so both ways of moving an
 * object work together.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

static const bool kRectTransformRegistered =
    RegisterComponent<RectTransform>("RectTransform", [](FieldList<RectTransform>& f) {
      f.Add("anchorMin", &RectTransform::anchorMin);
      f.Add("anchorMax", &RectTransform::anchorMax);
      f.Add("pivot", &RectTransform::pivot);
      f.Add("anchoredPosition", &RectTransform::anchoredPosition);
      f.Add("sizeDelta", &RectTransform::sizeDelta);
      Transform::ReflectPose(f, false);
    });

Rect RectTransform::parentRect() const {
  // Under a parent that is not a RectTransform the rect is empty, so the anchors add nothing and
  // size() is sizeDelta alone.
  if (auto* p = FastCast<const RectTransform>(parent())) return p->rect();
  return {};
}

Vector2 RectTransform::size() const {
  if (driven_) return drivenSize_;
  Rect p = parentRect();
  // Anchors 0 to 1 in a parent 750 wide with sizeDelta -40 give 710.
  return {(anchorMax.x - anchorMin.x) * p.width + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.height + sizeDelta.y};
}

// In the object's own space, with the pivot at the origin: width 100 and pivot 0.5 run from -50 to
// 50.
Rect RectTransform::rect() const {
  Vector2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// The point anchoredPosition is measured from: the spot between the two anchors that the pivot
// picks, in the parent's space.
Vector2 RectTransform::AnchorReference(const Rect& p) const {
  float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {p.x + p.width * ax, p.y + p.height * ay};
}

void RectTransform::SyncLocalPosition() {
  if (driven_) return;  // the canvas places itself
  Vector2 local{localPosition_.x, localPosition_.y};
  Rect p = parentRect();
  // On the first sync there is nothing to compare with, so the anchor fields win and the old
  // localPosition x and y are overwritten.
  if (synced_) {
    if (parent() != lastParent_) {
      // Re-parented: where it is now counts, relative to the new parent's anchors.
      if (!(local == lastLocal_)) anchoredPosition = local - AnchorReference(p);
    } else if (!(local == lastLocal_)) {
      // Someone moved localPosition since the last sync, say from 100 to 130: the 30 is added,
      // which keeps any change made to anchoredPosition meanwhile.
      anchoredPosition += local - lastLocal_;
    }
  }
  Vector2 target = AnchorReference(p) + anchoredPosition;
  SetLocalPosition({target.x, target.y, localPosition_.z});
  // Remembers what was just written; otherwise the next sync would take it for an outside move.
  lastLocal_ = target;
  lastParent_ = parent();
  synced_ = true;
}

void RectTransform::SyncWithParents() {
  // Top-down: a child's place depends on the parent's size only, but its localPosition is
  // only right once the parent picked up outside moves of its own.
  std::vector<RectTransform*> chain;
  for (Transform* t = this; t; t = t->parent())
    if (auto* r = FastCast<RectTransform>(t)) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SyncLocalPosition();
}

void RectTransform::SetDrivenSize(Vector2 s) {
  driven_ = true;
  drivenSize_ = s;
}

void RectTransform::GetWorldCorners(Vector2 out[4]) {
  // The matrix depends on the positions of all parents, so they are brought up to date first.
  SyncWithParents();
  Rect r = rect();
  Affine m = WorldMatrix();
  // Order: bottom-left, top-left, top-right, bottom-right, as seen in the object's own axes.
  out[0] = m.Apply({r.xMin(), r.yMin()});
  out[1] = m.Apply({r.xMin(), r.yMax()});
  out[2] = m.Apply({r.xMax(), r.yMax()});
  out[3] = m.Apply({r.xMax(), r.yMin()});
}

// The upright box around the four corners, so for a rotated object it is larger than the rect
// itself.
Rect RectTransform::GetScreenRect() {
  Vector2 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vector2 p) {
  SyncWithParents();
  Affine m = WorldMatrix();
  float det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-12f) return false;  // scaled to nothing
  Vector2 l = m.Inverse().Apply(p);
  Rect r = rect();
  // The right and top edges are outside, so a point on the border between two touching rects hits
  // just one of them.
  return l.x >= r.xMin() && l.x < r.xMax() && l.y >= r.yMin() && l.y < r.yMax();
}

// Solves size() for sizeDelta: 710 wanted in a parent 750 wide with anchors 0 to 1 gives -40. The
// result holds for the parent's present size; stretched anchors still follow later changes.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
  Rect p = parentRect();
  if (axis == Axis::Horizontal) sizeDelta.x = s - (anchorMax.x - anchorMin.x) * p.width;
  else sizeDelta.y = s - (anchorMax.y - anchorMin.y) * p.height;
}

}  // namespace zorbly
