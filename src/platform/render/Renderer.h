#pragma once
// Screen-space drawing for overlays (the UI canvas, the advert stand-in, debug views).
//
// Every position here is in render-target pixels with y UP: (0, 0) is the bottom-left corner
// of the screen, the same convention as Input touches and Camera::WorldToScreenPoint, so a
// rect that is hit-tested against a touch is the rect that is drawn.
//
// Calls are meant for overlay passes (AddOverlayPass), which run inside the render phase after
// the world is drawn. Outside a frame, or with no display open, draw calls do nothing;
// MeasureText always works (it needs only the font), so layout can run in any test.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/scene/Math.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class Sprite;
class Texture;

// Axis-aligned rectangle in screen pixels; (x, y) is the bottom-left corner, y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool operator==(const Rect&) const = default;
  // Empty (zero size) when they do not overlap.
  static Rect Intersect(const Rect& a, const Rect& b);
};

// Where text sits inside its rect.
ZORBLY_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
            LowerCenter, LowerRight)

// How a partially filled image (a progress bar, a radial timer) is cut.
//  Horizontal: origin 0 = from the left, 1 = from the right.
//  Vertical:   origin 0 = from the bottom, 1 = from the top.
//  Radial360:  origin 0 = bottom, 1 = right, 2 = top, 3 = left; sweeps clockwise unless told otherwise.
ZORBLY_ENUM(FillMethod, Horizontal, Vertical, Radial360)

struct TextStyle {
  int size = 32;  // font size in pixels
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Color color = Color::white();
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  Vector2 shadowOffset{2, -2};  // pixels, y up (down-right by default)
  bool wrap = false;            // wrap words at the rect's width; lines also break at '\n'
};

struct SpriteFill {
  float amount = 1;  // 0..1; 1 draws the whole sprite
  FillMethod method = FillMethod::Horizontal;
  int origin = 0;
  bool clockwise = true;  // radial only
};

struct SpriteDrawOptions {
  float rotation = 0;           // degrees, counter-clockwise, about the pivot
  Vector2 pivot{0.5f, 0.5f};    // 0..1 inside the rect
  Color color = Color::white(); // multiplies the sprite's pixels (alpha included)
  SpriteFill fill;
  // Nine-slice: keeps the sprite's border (Sprite::border, texture pixels) unscaled, times
  // borderScale, and stretches the middle. Ignored for filled draws.
  bool sliced = false;
  float borderScale = 1;
  bool preserveAspect = false;  // fit the sprite inside the rect, centred
  bool flipX = false, flipY = false;
};

// A vertex for DrawGeometry: screen pixels (y up), colour, texture coordinates 0..1.
struct Vertex2D {
  Vector2 position;
  Color color = Color::white();
  Vector2 uv;
};

class Renderer {
 public:
  // ---- overlay passes ------------------------------------------------------------------
  // Passes run every rendered frame after the world, lowest order first (ties: the order they
  // were added). Returns an id for RemoveOverlayPass. Passes survive Engine::Reset (they do
  // not live in the engine's hook lists); remove them when their owner goes away.
  static int AddOverlayPass(int order, std::function<void()> draw);
  static void RemoveOverlayPass(int id);

  // True while a frame is being drawn to an open display.
  static bool drawing();

  // ---- shapes and sprites --------------------------------------------------------------
  static void DrawSolidRect(const Rect& r, Color c, float rotationDegrees = 0);
  // A rectangle outline of `thickness` pixels drawn inside the rect.
  static void DrawRectOutline(const Rect& r, Color c, float thickness = 1);
  // A null sprite draws nothing.
  static void DrawSprite(const Sprite* sprite, const Rect& r, const SpriteDrawOptions& options);
  static void DrawSprite(const Sprite* sprite, const Rect& r, float rotationDegrees = 0, Color c = Color::white(),
                         const SpriteFill& fill = {});
  // Triangles (every three indices, or every three vertices when `indices` is empty), with an
  // optional texture (nullptr: plain colour).
  static void DrawGeometry(const Texture* texture, std::span<const Vertex2D> vertices,
                           std::span<const int> indices = {});

  // ---- text ----------------------------------------------------------------------------
  // UTF-8 text in DejaVu Sans (regular or bold). Rendered lines are cached by text, size,
  // boldness and wrap width and tinted per draw, so static and colour-animated labels cost
  // one texture copy per frame; entries unused for a few seconds are dropped.
  static void DrawText(std::string_view text, const Rect& r, const TextStyle& style);
  static void DrawText(std::string_view text, int sizePx, bool bold, const Rect& r, TextAnchor alignment,
                       Color c, bool wrap = false);
  // Size in pixels of the text as DrawText lays it out; wrapWidth > 0 wraps like wrap = true
  // does at that width. {0, 0} when the font is missing.
  static Vector2 MeasureText(std::string_view text, int sizePx, bool bold, float wrapWidth = 0);
  // Height of one line (ascent + descent) for the size, in pixels.
  static float LineHeight(int sizePx, bool bold = false);
  static size_t cachedTextCount();

  // ---- clipping (scroll views, masks) --------------------------------------------------
  // Intersects with the current clip; every push needs its pop within the same pass.
  static void PushClip(const Rect& r);
  static void PopClip();
  static Rect currentClip();  // the whole screen when nothing is pushed
};

// The render target's size in pixels (the window's drawable size, or the offscreen surface).
// 0 x 0 while no display is open.
class Screen {
 public:
  static int width();
  static int height();
  // Drawable pixels per window point (1 on normal screens, 2 on high-DPI ones; 1 headless).
  static float dpiScale();
};

}  // namespace zorbly
