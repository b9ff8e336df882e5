#pragma once
// Draws a sprite at its transform, tinted by `color`. Tiled and sliced modes cover `size`
// (world units) by repeating the sprite or nine-slicing it (stretched backgrounds, walls).
#include <memory>

#include "platform/render/ColorTarget.h"
#include "platform/render/Sprite.h"
#include "platform/render/WorldRenderer.h"

namespace zorbly {

ZORBLY_ENUM(SpriteDrawMode, Simple, Tiled, Sliced)

class SpriteRenderer : public WorldRenderer, public ColorTarget {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vector2 size{1, 1};  // world units, for Tiled and Sliced

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

  // World-space size of what is drawn, before the transform's scale.
  Vector2 localSize() const;
  // World-space axis-aligned bounds (min, max) of the drawn area; zero size without a sprite.
  void GetBounds(Vector2& min, Vector2& max) const;

  void Draw(const WorldView& view) override;
};

}  // namespace zorbly
