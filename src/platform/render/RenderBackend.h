#pragma once
// Internal to the render folder: the state shared by the display, the drawing calls, the text
// cache and the world renderers. SDL types stay forward-declared here.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/SoftRaster.h"
#include "platform/render/Sprite.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace zorbly {

// Uploaded copies of a texture: a chain of half-size levels so strong down-scaling stays smooth
// on renderers that sample the nearest pixel (the software one).
struct Texture::Gpu {
  struct Level {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // empty for level 0 (the texture's own pixels)
    SDL_Texture* texture = nullptr;
  };
  std::vector<Level> levels;
  unsigned generation = 0;  // renderer generation the SDL textures belong to
  unsigned version = 0;     // texture version they were made from
  bool opaque = false;
  // The headless frame's copies (premultiplied): half-size levels, and the sprite regions
  // already shrunk to the sizes they are drawn at, so a scaled sprite is a 1:1 copy.
  struct Scaled {
    float sx = 0, sy = 0, sw = 0, sh = 0;
    int w = 0, h = 0;
    long long lastUsed = 0;
    std::shared_ptr<const render::soft::Image> image;
  };
  std::vector<std::shared_ptr<const render::soft::Image>> cpuLevels;
  std::vector<Scaled> scaled;
  unsigned cpuVersion = 0;
  ~Gpu();
};

namespace render {

struct State {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // headless target
  bool open = false;
  bool headless = false;
  bool software = false;  // the renderer draws on the CPU
  bool cpu = false;       // headless: frames are drawn by render::soft into the surface
  bool drawing = false;
  int width = 0, height = 0;
  float dpi = 1;
  unsigned generation = 1;  // bumped whenever a renderer goes away
  long long frameIndex = 0;
  std::vector<Rect> clips;
};
State& S();

// SDL texture for a level of `t` (0 = full size), uploaded on first use; nullptr without a
// renderer. `level` is clamped to what exists.
SDL_Texture* Upload(const Texture& t, int& level, int& levelWidth, int& levelHeight);
// The mip level to sample when `srcPixels` texture pixels cover `dstPixels` screen pixels.
int PickLevel(const Texture& t, float srcPixels, float dstPixels);

// A textured quad: `src` in texture pixels (top-left origin), corners in screen pixels y up,
// in the order bottom-left, bottom-right, top-right, top-left of the source region.
// Axis-aligned quads take the renderer's fast copy; others go through geometry.
void DrawQuad(const Texture* t, const Rect& src, const Vector2 corners[4], Color c);
void FillQuad(const Vector2 corners[4], const Color colors[4]);
// The headless frame's premultiplied copy of a level (clamped to what exists).
soft::ImageRef CpuLevel(const Texture& t, int& level);
// `level`: the half-size level to sample (uv stay 0..1 of the whole texture).
void DrawTriangles(const Texture* t, std::span<const Vertex2D> v, std::span<const int> idx, int level = 0);
void ApplyClip();

// Text cache upkeep at the end of a rendered frame.
void TextEndFrame();
void TextShutdown();
void BlurNow();

inline uint8_t ToByte(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint8_t>(v * 255.f + 0.5f);
}

}  // namespace render
}  // namespace zorbly
