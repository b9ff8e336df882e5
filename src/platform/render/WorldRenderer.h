#pragma once
// Base of everything the render pass draws in the world: sprites, trails, particles, gradient
// quads. Drawn through the main camera, lowest sortingOrder first, then in creation order.
#include "platform/scene/GameObject.h"
#include "platform/scene/Math.h"

namespace zorbly {

// What a world renderer needs to draw one frame.
struct WorldView {
  Transform::Affine worldToScreen;  // world units to screen pixels, y up
  int screenWidth = 0, screenHeight = 0;
  float pixelsPerUnit = 1;          // screen pixels per world unit
};

class WorldRenderer : public Component {
 public:
  int sortingOrder = 0;
  // Called by the render pass for active, enabled renderers.
  virtual void Draw(const WorldView& view) = 0;
  // Renderers that the UI draws in its own pass, among the graphics of their canvas, are
  // left out of the world pass.
  virtual bool DrawnByUI() const { return false; }
};

}  // namespace zorbly
