#pragma once
// The orthographic view of the world. The camera's transform position and rotation place the
// view, so moving the camera (a shake, a follow) moves what is seen.
#include <optional>

#include "platform/scene/GameObject.h"
#include "platform/scene/Math.h"

namespace zorbly {

class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the view height in world units
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  // Width / height of the view; 0 follows the render target (or 750x1334 when none is open).
  float aspectOverride = 0;

  // The colour the frame is cleared to: backgroundColor, unless a colour for every camera is set
  // (a debugging aid: a colour nothing else draws shows which parts of the view stay uncovered).
  Color clearColor() const;
  static void SetClearColorOverride(std::optional<Color> color);

  // The main camera: the first active, enabled camera tagged "MainCamera", else the first
  // active, enabled camera; nullptr when there is none.
  static Camera* main();

  float aspect() const;
  // Pixel size the conversions use: the render target, or 750x1334 when none is open.
  int pixelWidth() const;
  int pixelHeight() const;
  // World size of the view (width, height).
  Vector2 viewSize() const { return {2 * orthographicSize * aspect(), 2 * orthographicSize}; }
  // World units per screen pixel.
  float unitsPerPixel() const;

  // Viewport: 0..1 across the view, (0, 0) bottom-left. Screen: pixels, y up. z is passed through.
  Vector3 ViewportToWorldPoint(Vector3 v) const;
  Vector3 WorldToViewportPoint(Vector3 w) const;
  Vector3 ScreenToWorldPoint(Vector3 s) const;
  Vector3 WorldToScreenPoint(Vector3 w) const;
  Vector3 ViewportToScreenPoint(Vector3 v) const;
  Vector3 ScreenToViewportPoint(Vector3 s) const;
  // The affine map from world units to screen pixels (y up) for the current transform.
  Transform::Affine WorldToScreenMatrix() const;
};

}  // namespace zorbly
