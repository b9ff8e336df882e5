/*
 * Turns sprite and gradient components into textured or coloured quads for the render layer.
 * Registration runs during static initialisation, so scene data can name the types and fields
 * before anything is drawn. Each Draw joins the view's world-to-screen transform with the object's
 * world matrix and lays rectangles out in local units. Sprite rectangles go through DrawPart,
 * which applies flips, transforms the corners and picks the matching texture region.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/GradientQuad.h"
#include "platform/render/RenderBackend.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

namespace {
const bool kRegistered = RegisterComponent<SpriteRenderer>("SpriteRenderer", [](FieldList<SpriteRenderer>& f) {
  f.Add("sprite", &SpriteRenderer::sprite);
  f.Add("color", &SpriteRenderer::color);
  f.Add("sortingOrder", &SpriteRenderer::sortingOrder);
  f.Add("flipX", &SpriteRenderer::flipX);
  f.Add("flipY", &SpriteRenderer::flipY);
  f.Add("drawMode", &SpriteRenderer::drawMode);
  f.Add("size", &SpriteRenderer::size);
});
const bool kRegisteredQuad = RegisterComponent<GradientQuad>("GradientQuad", [](FieldList<GradientQuad>& f) {
  f.Add("sortingOrder", &GradientQuad::sortingOrder);
  f.Add("size", &GradientQuad::size);
  f.Add("topLeft", &GradientQuad::topLeft);
  f.Add("topRight", &GradientQuad::topRight);
  f.Add("bottomLeft", &GradientQuad::bottomLeft);
  f.Add("bottomRight", &GradientQuad::bottomRight);
});

// Draws part of a sprite: local rect (x0, y0)-(x1, y1) in world units before the transform,
// showing (u0, v0)-(u1, v1) of the sprite region (0..1, v up).
void DrawPart(const Sprite& sp, const Transform::Affine& m, float x0, float y0, float x1, float y1, float u0, float v0,
              float u1, float v1, Color c, bool flipX, bool flipY) {
  // Corners run bottom-left, bottom-right, top-right, top-left. Flips negate local coordinates, so
  // they mirror about the pivot: a part spanning 0 to 2 lands on -2 to 0.
  Vector2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  Vector2 q[4];
  for (int i = 0; i < 4; ++i) {
    Vector2 p = local[i];
    if (flipX) p.x = -p.x;
    if (flipY) p.y = -p.y;
    q[i] = m.Apply(p);
  }
  // v runs up but texture rows run down, hence 1 - v1: for a region 100 pixels high, v 0.75 to 1
  // reads its top 25 rows.
  Rect src{sp.rect.x + sp.rect.width * u0, sp.rect.y + sp.rect.height * (1 - v1), sp.rect.width * (u1 - u0),
           sp.rect.height * (v1 - v0)};
  render::DrawQuad(sp.texture.get(), src, q, c);
}
}  // namespace

Vector2 SpriteRenderer::localSize() const {
  if (drawMode != SpriteDrawMode::Simple) return size;
  return sprite ? sprite->worldSize() : Vector2{};
}

void SpriteRenderer::GetBounds(Vector2& mn, Vector2& mx) const {
  Vector2 sz = localSize();
  Vector2 pv = sprite ? sprite->pivot : Vector2{0.5f, 0.5f};
  Transform::Affine m = transform()->WorldMatrix();
  Vector2 local[4] = {{-pv.x * sz.x, -pv.y * sz.y},
                      {(1 - pv.x) * sz.x, -pv.y * sz.y},
                      {(1 - pv.x) * sz.x, (1 - pv.y) * sz.y},
                      {-pv.x * sz.x, (1 - pv.y) * sz.y}};
  // Starts from a real corner rather than zero, so the box never stretches to the world origin.
  // All four corners are needed because rotation can make any of them the extreme.
  mn = mx = m.Apply(local[0]);
  for (auto& l : local) {
    Vector2 p = m.Apply(l);
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
}

void SpriteRenderer::Draw(const WorldView& view) {
  if (!sprite || !sprite->texture || color.a <= 0.001f) return;
  const Sprite& sp = *sprite;
  Transform::Affine m = view.worldToScreen * transform()->WorldMatrix();
  Vector2 sz = localSize();
  if (sz.x <= 0 || sz.y <= 0) return;
  // Places the pivot at local (0, 0): width 2 with pivot 0.25 spans -0.5 to 1.5.
  float x0 = -sp.pivot.x * sz.x, y0 = -sp.pivot.y * sz.y;
  float x1 = x0 + sz.x, y1 = y0 + sz.y;
  switch (drawMode) {
    case SpriteDrawMode::Simple:
      DrawPart(sp, m, x0, y0, x1, y1, 0, 0, 1, 1, color, flipX, flipY);
      return;
    case SpriteDrawMode::Tiled: {
      Vector2 tile = sp.worldSize();
      if (tile.x <= 0 || tile.y <= 0) return;
      // The small bias keeps float noise from adding an empty tile: 3.00001 gives 3, while 2.5
      // still gives 3.
      int nx = static_cast<int>(std::ceil(sz.x / tile.x - 1e-4f)), ny = static_cast<int>(std::ceil(sz.y / tile.y - 1e-4f));
      if (static_cast<long long>(nx) * ny > 4096) return;  // a mistake in the data, not a pattern
      for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
          float tx0 = x0 + i * tile.x, ty0 = y0 + j * tile.y;
          // The last column and row are cropped, not squeezed: in width 2.5 with unit tiles, the
          // third is 0.5 wide and shows u 0 to 0.5.
          float tx1 = std::min(x1, tx0 + tile.x), ty1 = std::min(y1, ty0 + tile.y);
          DrawPart(sp, m, tx0, ty0, tx1, ty1, 0, 0, (tx1 - tx0) / tile.x, (ty1 - ty0) / tile.y, color, flipX, flipY);
        }
      }
      return;
    }
    case SpriteDrawMode::Sliced: {
      float ppu = sp.pixelsPerUnit;
      float bl = sp.borderLeft / ppu, br = sp.borderRight / ppu, bb = sp.borderBottom / ppu, bt = sp.borderTop / ppu;
      // Borders wider than the area shrink in proportion: 1 + 1 in width 1.5 gives 0.75 each and
      // no middle. The division runs only when the sum exceeds a positive size, so it is never by
      // zero.
      float kx = bl + br > sz.x ? sz.x / (bl + br) : 1.f, ky = bb + bt > sz.y ? sz.y / (bb + bt) : 1.f;
      float xs[4] = {x0, x0 + bl * kx, x1 - br * kx, x1};
      float ys[4] = {y0, y0 + bb * ky, y1 - bt * ky, y1};
      // Texture cuts ignore that shrinking, so squeezed corners still show their whole art. A
      // 64-pixel region with 16-pixel borders cuts at 0, 0.25, 0.75 and 1.
      float us[4] = {0, sp.borderLeft / sp.rect.width, 1 - sp.borderRight / sp.rect.width, 1};
      float vs[4] = {0, sp.borderBottom / sp.rect.height, 1 - sp.borderTop / sp.rect.height, 1};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
            DrawPart(sp, m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], color, flipX, flipY);
      return;
    }
  }
}

void GradientQuad::Draw(const WorldView& view) {
  Transform::Affine m = view.worldToScreen * transform()->WorldMatrix();
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  Vector2 q[4] = {m.Apply({-hx, -hy}), m.Apply({hx, -hy}), m.Apply({hx, hy}), m.Apply({-hx, hy})};
  // Must follow the same corner order as q, or colours land on the wrong corners.
  Color cs[4] = {bottomLeft, bottomRight, topRight, topLeft};
  render::FillQuad(q, cs);
}

}  // namespace zorbly
