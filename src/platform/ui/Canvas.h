#pragma once
// The root of a UI tree: maps canvas units (a 750 x 1334 reference screen) to screen pixels.
#include <vector>

#include "platform/scene/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace zorbly {

// How the reference resolution is fitted to the real screen.
//  Expand: the whole reference rect always fits (the canvas grows along the longer side),
//          so a page laid out for 9:16 is never cut, on tall phones or on tablets.
//  Shrink: the reference rect always covers the screen (the canvas may be cut).
//  MatchWidthOrHeight: blend of the width and height ratios by matchWidthOrHeight.
ZORBLY_ENUM(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)

class Canvas : public Component {
 public:
  Canvas() = default;

  Vector2 referenceResolution{750, 1334};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0;  // 0 = width ... 1 = height, in MatchWidthOrHeight mode
  int sortingOrder = 0;          // higher draws on top and is hit first

  // Screen pixels per canvas unit, from the last refresh.
  float scaleFactor() const { return scale_; }
  static float ComputeScaleFactor(Vector2 screenPixels, Vector2 reference, ScreenMatchMode mode, float match);

  RectTransform* rectTransform() const;
  // A canvas with no canvas above it; nested canvases are plain parts of their parent's tree.
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Root canvases cover the screen: size = screen / scale, placed so that canvas units map
  // onto pixels with (0, 0) at the bottom-left corner.
  void Refresh(Vector2 screenPixels);
  long serial() const { return serial_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float scale_ = 1;
  long serial_ = 0;
};

// Live canvases (enabled ones), for the event system and the draw pass.
struct CanvasRegistry {
  static std::vector<Canvas*> All();
};

// Children of this object are drawn and hit only inside its rect (scroll viewports).
class RectMask2D : public Component {};

// Fades and switches a whole subtree: alpha multiplies every graphic under it, and
// interactable / blocksRaycasts = false make it ignore the pointer.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace zorbly
