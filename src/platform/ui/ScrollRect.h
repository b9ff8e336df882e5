#pragma once
// A viewport that the pointer drags its content through, with inertia and elastic edges.
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"

namespace zorbly {

// Unrestricted: no edges. Elastic: may be pulled past an edge and springs back.
// Clamped: stops at the edges.
ZORBLY_ENUM(MovementType, Unrestricted, Elastic, Clamped)

class ScrollRect : public Component, public DragHandler {
 public:
  ScrollRect() = default;

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // default: this object's rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second
  Vector2 velocity;               // canvas units per second
  ValueEvent<Vector2> onValueChanged;  // the normalised position

  // 0..1 per axis: 0 = left / bottom edge of the content in view, 1 = right / top.
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float v);
  void StopMovement() { velocity = {}; }
  bool dragging() const { return dragging_; }

  void OnBeginDrag(const PointerEventData&) override;
  void OnDrag(const PointerEventData&) override;
  void OnEndDrag(const PointerEventData&) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vector2 min, max;
  };
  RectTransform* View();
  Bounds ViewBounds();
  Bounds ContentBounds();  // in the viewport's space, grown to the view where smaller
  Vector2 CalculateOffset(Vector2 delta);
  Vector2 ScreenToView(Vector2 screen);
  void MoveContentTo(Vector2 viewSpaceAnchored);  // content anchoredPosition in view units
  Vector2 ContentPosition();                      // same, read
  void SetNormalized(int axis, float v);
  float Normalized(int axis);

  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Vector2 prevPosition_;
  bool havePrev_ = false;
  Vector2 lastNormalized_{-1, -1};
};

}  // namespace zorbly
