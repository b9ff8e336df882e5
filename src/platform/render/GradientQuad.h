#pragma once
// A rectangle with one colour per corner, centred on its transform (the backdrop gradient).
#include "platform/render/WorldRenderer.h"

namespace zorbly {

class GradientQuad : public WorldRenderer {
 public:
  Vector2 size{10, 20};  // world units
  Color topLeft{1, 1, 1, 1};
  Color topRight{1, 1, 1, 1};
  Color bottomLeft{0.8f, 0.8f, 0.8f, 1};
  Color bottomRight{0.8f, 0.8f, 0.8f, 1};

  // Sets both top corners and both bottom corners.
  void SetVertical(Color top, Color bottom) { topLeft = topRight = top; bottomLeft = bottomRight = bottom; }
  void Draw(const WorldView& view) override;
};

}  // namespace zorbly
