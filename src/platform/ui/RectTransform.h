#pragma once
// A transform laid out inside its parent's rectangle by anchors, pivot and size.
//
// Canvas units: a root canvas maps them to screen pixels (y up) through its own scale, so a
// RectTransform's world space IS the screen in pixels. The anchored values are the truth for
// layout; localPosition is kept in step with them, and a change someone else makes to
// localPosition (an animation, SetPosition) is carried back into anchoredPosition.
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace zorbly {

class RectTransform : public Transform {
 public:
  RectTransform() = default;

  // 0..1 of the parent's rect; equal values pin a point, different values stretch.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  // 0..1 of this rect: the point that sits at the anchored position and that rotation and
  // scale turn about.
  Vector2 pivot{0.5f, 0.5f};
  // Pivot offset from the anchor reference point (the anchors' rect, interpolated by pivot).
  Vector2 anchoredPosition;
  // Size minus the anchors' span: with stretched anchors it is the amount bigger than the span.
  Vector2 sizeDelta{100, 100};

  // This rect in its own local space: the pivot is at (0, 0). Canvas units.
  Rect rect() const;
  Vector2 size() const;
  // The parent's rect in the parent's local space (empty when the parent is no RectTransform).
  Rect parentRect() const;

  // Screen-pixel corners (bottom-left, top-left, top-right, bottom-right). Brings this
  // transform and its ancestors in step first, so it is right just after a change.
  void GetWorldCorners(Vector2 out[4]);
  // Axis-aligned bounds of the world corners, in screen pixels (y up).
  Rect GetScreenRect();
  // True when the screen point (pixels, y up) is inside the rect, rotation included.
  bool ContainsScreenPoint(Vector2 screenPoint);

  enum class Axis { Horizontal, Vertical };
  // Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // Updates localPosition from the anchored values (after taking in any outside move of
  // localPosition). Parents are assumed in step; SyncWithParents() does the whole chain.
  void SyncLocalPosition();
  void SyncWithParents();

  // A root canvas sets its own size (the screen in canvas units).
  void SetDrivenSize(Vector2 size);
  void ClearDrivenSize() { driven_ = false; }
  bool driven() const { return driven_; }

 private:
  Vector2 AnchorReference(const Rect& parent) const;
  bool driven_ = false;
  Vector2 drivenSize_;
  bool synced_ = false;            // localPosition has been written from the anchored values
  Vector2 lastLocal_;              // what was written, to notice outside moves
  const Transform* lastParent_ = nullptr;
};

}  // namespace zorbly
