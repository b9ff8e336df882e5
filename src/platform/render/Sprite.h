#pragma once
// Textures (RGBA pixels kept in memory, uploaded to a renderer on first use), sprites (a named
// region of a texture with a pivot and a pixels-per-unit scale) and the sprite library.
//
// Scene data names sprites and textures: a field of type std::shared_ptr<Sprite> reads
// {"sprite": "ball_default"} (or the bare name "ball_default", or null), and a field of type
// std::shared_ptr<Texture> reads {"texture": "name"}. Unknown names are load errors.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/scene/Math.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class Texture {
 public:
  // `rgba`: width * height pixels, 4 bytes each (R, G, B, A, not premultiplied), top row first.
  // Returns nullptr (logged) on a size mismatch.
  static std::shared_ptr<Texture> FromPixels(std::string name, int width, int height,
                                             std::vector<uint8_t> rgba);
  // A PNG (or any SDL_image format) under the assets root: "sprites/ball" finds
  // sprites/ball.png. nullptr (logged) when missing or unreadable.
  static std::shared_ptr<Texture> Load(std::string_view assetName);
  // Any image file by path (screenshots, tools); named by the path. nullptr (logged) on failure.
  static std::shared_ptr<Texture> LoadFile(const std::string& path);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Texture pixels, origin top-left; transparent outside.
  Color GetPixel(int x, int y) const;
  const std::vector<uint8_t>& pixels() const { return rgba_; }
  // Bumped whenever the pixels change, so uploaded copies know to refresh.
  unsigned version() const { return version_; }
  void SetPixels(std::vector<uint8_t> rgba);  // same size, or ignored (logged)

  // Renderer-side data (opaque; owned by the render backend), made on first use.
  struct Gpu;
  Gpu& gpu() const;
  // Every pixel fully opaque (drawn without blending when untinted).
  bool opaque() const { return opaque_; }

 private:
  Texture() = default;
  std::string name_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
  unsigned version_ = 1;
  bool opaque_ = false;
  mutable std::unique_ptr<Gpu> gpu_;
};

class Sprite {
 public:
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;                   // region in texture pixels, (x, y) = top-left corner, y down
  Vector2 pivot{0.5f, 0.5f};   // 0..1 of the region, from its bottom-left corner
  float pixelsPerUnit = 100;
  // Nine-slice borders in texture pixels (left, bottom, right, top); zero when unsliced.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

  // Size in world units at scale 1.
  Vector2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
  bool hasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }

  // The whole texture when `rect` is empty.
  static std::shared_ptr<Sprite> Create(std::string name, std::shared_ptr<Texture> texture, Rect rect = {},
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
};

// Procedural shapes drawn by code from signed distances, anti-aliased over about one pixel.
ZORBLY_ENUM(SpriteShape, Circle, Ring, RoundedRect, Capsule, Triangle, Star, SoftDot, Rect)

struct SpriteRecipe {
  std::string name;
  SpriteShape shape = SpriteShape::Circle;
  int width = 64, height = 64;     // texture size in pixels ("size": n sets both)
  Color fill = Color::white();
  Color outline = Color::clear();
  float outlineWidth = 0;          // pixels, drawn inside the shape's edge
  float radius = 0;                // corner radius (RoundedRect); 0 means a quarter of the short side
  float thickness = 0;             // ring width in pixels; 0 means a quarter of the radius
  int points = 5;                  // star points
  float innerRatio = 0.45f;        // star inner radius / outer radius
  float softness = 0;              // extra edge blur in pixels (SoftDot ignores it: it is all falloff)
  float padding = 1;               // empty pixels kept around the shape
  float rotation = 0;              // degrees, counter-clockwise (triangles point up at 0)
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  float border = -1;               // nine-slice border in pixels; -1: the corner radius for RoundedRect

  template <class L>
  static void Reflect(L& f) {
    f.Add("name", &SpriteRecipe::name);
    f.Add("shape", &SpriteRecipe::shape);
    f.Add("width", &SpriteRecipe::width);
    f.Add("height", &SpriteRecipe::height);
    f.Add("fill", &SpriteRecipe::fill);
    f.Add("outline", &SpriteRecipe::outline);
    f.Add("outlineWidth", &SpriteRecipe::outlineWidth);
    f.Add("radius", &SpriteRecipe::radius);
    f.Add("thickness", &SpriteRecipe::thickness);
    f.Add("points", &SpriteRecipe::points);
    f.Add("innerRatio", &SpriteRecipe::innerRatio);
    f.Add("softness", &SpriteRecipe::softness);
    f.Add("padding", &SpriteRecipe::padding);
    f.Add("rotation", &SpriteRecipe::rotation);
    f.Add("pivot", &SpriteRecipe::pivot);
    f.Add("pixelsPerUnit", &SpriteRecipe::pixelsPerUnit);
    f.Add("border", &SpriteRecipe::border);
  }
};

namespace Sprites {
// A registered sprite; on a miss, the recipes under "sprites/" of the assets root are loaded
// (once per root) and then a PNG of that name is tried. nullptr and a logged error when
// nothing matches.
std::shared_ptr<Sprite> Get(std::string_view name);
// Same look-up without the error line (for "is there a skin-specific sprite?" checks).
std::shared_ptr<Sprite> Find(std::string_view name);
void Register(std::shared_ptr<Sprite> sprite);  // replaces a sprite of the same name
std::shared_ptr<Sprite> Register(std::string name, std::shared_ptr<Texture> texture, Rect rect = {},
                                 Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

// Textures by name (recipe textures carry their sprite's name; PNGs their asset name).
std::shared_ptr<Texture> GetTexture(std::string_view name);

// Draws a recipe into a new texture and sprite (not registered). nullptr (logged) when the
// recipe makes no sense (no name, zero or huge size).
std::shared_ptr<Sprite> Bake(const SpriteRecipe& recipe);
// Reads recipes from JSON text: one object, a list, or {"sprites": [...]}; registers each
// good one and logs the bad ones with `where`. Returns how many were registered.
int RegisterRecipes(std::string_view jsonText, std::string_view where = "recipe");
// Every *.json under the folder (assets-relative). Returns how many sprites were registered.
int LoadRecipes(std::string_view folder = "sprites");

std::vector<std::string> Names();  // registered sprite names, sorted
void Clear();                      // forget everything (tests)
}  // namespace Sprites

// Every PNG directly in the folder (assets-relative), loaded and named by asset path without
// the extension; unreadable files are logged and skipped.
std::vector<std::shared_ptr<Texture>> LoadAllTextures(std::string_view folder);

template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, std::shared_ptr<Sprite>& v, LoadContext& ctx);
};
template <>
struct FieldCodec<std::shared_ptr<Texture>> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, std::shared_ptr<Texture>& v, LoadContext& ctx);
};

}  // namespace zorbly
