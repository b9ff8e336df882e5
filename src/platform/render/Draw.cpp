// Drawing primitives over SDL_Renderer: texture upload with half-size levels, quads with a fast
// path for axis-aligned copies, geometry, clipping, and the screen-space Renderer calls.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/io/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Sprite.h"

namespace zorbly {

// SDL frees a renderer's textures when the renderer is destroyed, so a handle made under an
// earlier generation is already dangling. The generation stored here must match the current one
// before a level may be destroyed.
Texture::Gpu::~Gpu() {
  // Textures of a renderer that is gone were freed with it.
  if (generation != render::S().generation || !render::S().renderer) return;
  for (auto& l : levels)
    if (l.texture) SDL_DestroyTexture(l.texture);
}

// Rects that merely touch count as disjoint and give zero width and height. A zero-size result
// stays empty when it is intersected again, which nested clips rely on.
Rect Rect::Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// While no display is open the size reads as 0, so callers that divide by it need their own check;
// the DPI scale falls back to 1 instead.
int Screen::width() { return render::S().open ? render::S().width : 0; }
int Screen::height() { return render::S().open ? render::S().height : 0; }
float Screen::dpiScale() { return render::S().open ? render::S().dpi : 1.f; }

namespace render {

State& S() {
  // Built on the first call, so code that runs during static initialisation can reach it as well.
  static State s;
  return s;
}

namespace {

// Half-size level by averaging 2x2 blocks with alpha weighting (so clear pixels do not darken
// the edges).
void Downsample(const uint8_t* src, int sw, int sh, std::vector<uint8_t>& out, int& dw, int& dh) {
  // Sizes halve rounding down but not below 1: a 5x1 image becomes 2x1, and its last column is
  // left out.
  dw = std::max(1, sw / 2);
  dh = std::max(1, sh / 2);
  out.assign(static_cast<size_t>(dw) * dh * 4, 0);
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      unsigned r = 0, g = 0, b = 0, a = 0;
      for (int k = 0; k < 4; ++k) {
        // k walks the 2x2 block, bit 0 picking the column and bit 1 the row. The clamp repeats the
        // last pixel where a side is just one pixel long.
        int sx = std::min(sw - 1, x * 2 + (k & 1)), sy = std::min(sh - 1, y * 2 + (k >> 1));
        const uint8_t* p = src + (static_cast<size_t>(sy) * sw + sx) * 4;
        r += p[0] * p[3];
        g += p[1] * p[3];
        b += p[2] * p[3];
        a += p[3];
      }
      uint8_t* o = out.data() + (static_cast<size_t>(y) * dw + x) * 4;
      // Dividing by the alpha sum undoes the weighting: one opaque red pixel among three clear
      // ones gives r = 65025 / 255 = 255 and alpha (255 + 2) / 4 = 64, so the edge stays fully
      // red. With no alpha at all the colour keeps the zeros from assign, which also avoids a
      // division by zero.
      if (a > 0) {
        o[0] = static_cast<uint8_t>(r / a);
        o[1] = static_cast<uint8_t>(g / a);
        o[2] = static_cast<uint8_t>(b / a);
      }
      o[3] = static_cast<uint8_t>((a + 2) / 4);
    }
  }
}

// Expects w * h * 4 bytes of RGBA. The caller owns the returned texture; on failure it gets null,
// and Upload tries again the next time that level is drawn.
SDL_Texture* MakeSdlTexture(const uint8_t* rgba, int w, int h) {
  SDL_Texture* tex = SDL_CreateTexture(S().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) {
    Log::Error(std::string("render: cannot create a texture: ") + SDL_GetError());
    return nullptr;
  }
  std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint8_t* p = rgba + i * 4;
    // ARGB8888 is defined on the 32-bit value, not on byte order, so packing by shifts is right on
    // machines of either endianness.
    argb[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
  }
  SDL_UpdateTexture(tex, nullptr, argb.data(), w * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // The software renderer's linear scaling goes through a temporary surface per draw; it samples
  // the nearest texel of the right half-size level instead.
  SDL_SetTextureScaleMode(tex, S().software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  return tex;
}

SDL_Rect ToSdl(const Rect& r) {
  // Screen y up to SDL's y down, rounded to whole pixels.
  int x0 = static_cast<int>(std::floor(r.x + 0.5f)), x1 = static_cast<int>(std::floor(r.xMax() + 0.5f));
  // Each edge is rounded by itself instead of rounding a position and a size, so rects that share
  // an edge still share it in pixels: one ending at 1.6 and one starting at 1.6 both land on 2.
  int y0 = static_cast<int>(std::floor(S().height - r.yMax() + 0.5f));
  int y1 = static_cast<int>(std::floor(S().height - r.y + 0.5f));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Color ToSdlColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// A tolerance in pixels, needed because sine and cosine leave tiny errors: a half turn still
// counts as axis-aligned here.
bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

}  // namespace

int PickLevel(const Texture& t, float srcPixels, float dstPixels) {
  // An empty size falls back to the full-size level, which also keeps the division below valid.
  if (dstPixels <= 0 || srcPixels <= 0) return 0;
  float ratio = srcPixels / dstPixels;
  int level = 0;
  // Picks the smallest level that is still at least as large as the target. 400 source pixels
  // drawn on 90 give 4.44, then 2.22, then 1.11, so level 2, which is 100 pixels wide.
  while (ratio >= 2.f && level < 12) {
    ratio *= 0.5f;
    ++level;
  }
  return level;
}

// level is both input and output: the wanted level goes in, the one really used comes out, with
// its size in lw and lh. Callers must scale texel coordinates to that size. The returned texture
// stays owned by the Texture's Gpu record.
SDL_Texture* Upload(const Texture& t, int& level, int& lw, int& lh) {
  State& s = S();
  if (!s.renderer || t.width() <= 0 || t.height() <= 0) return nullptr;
  Texture::Gpu& g = t.gpu();
  // Cached levels are stale when either the renderer was replaced or the pixels changed. Old
  // handles are destroyed just in the second case, since those of a former renderer went away with
  // it.
  if (g.generation != s.generation || g.version != t.version()) {
    if (g.generation == s.generation)
      for (auto& l : g.levels)
        if (l.texture) SDL_DestroyTexture(l.texture);
    g.levels.clear();
    g.generation = s.generation;
    g.version = t.version();
  }
  // Level 0 keeps no copy of its own; its rgba stays empty and its pixels are read from the
  // Texture itself, here and further down.
  if (g.levels.empty()) g.levels.push_back({t.width(), t.height(), {}, nullptr});
  // Levels are only useful on renderers that sample one texel; GPUs filter well enough.
  if (!s.software) level = 0;
  while (level >= static_cast<int>(g.levels.size())) {
    const auto& prev = g.levels.back();
    // 1x1 cannot shrink further, so the chain ends there: an 8x2 texture has the levels 8x2, 4x1,
    // 2x1 and 1x1, and asking for level 12 gives level 3.
    if (prev.width <= 1 && prev.height <= 1) break;
    Texture::Gpu::Level next;
    // Each level is made from the one before it, so the missing ones in between are built too.
    // They stay plain bytes until one is drawn and gets its SDL texture.
    const uint8_t* src = g.levels.size() == 1 ? t.pixels().data() : prev.rgba.data();
    Downsample(src, prev.width, prev.height, next.rgba, next.width, next.height);
    g.levels.push_back(std::move(next));
  }
  level = std::min(level, static_cast<int>(g.levels.size()) - 1);
  auto& l = g.levels[static_cast<size_t>(level)];
  if (!l.texture) l.texture = MakeSdlTexture(level == 0 ? t.pixels().data() : l.rgba.data(), l.width, l.height);
  lw = l.width;
  lh = l.height;
  return l.texture;
}

// ---- the headless frame ------------------------------------------------------------------

namespace {

// Half-size level of a premultiplied image: plain 2x2 averages (alpha-weighted by nature).
void Half(const soft::Image& src, soft::Image& out) {
  // Row and column indexes are clamped to the last one, so a side of length 1 averages the same
  // pixel twice.
  const int w = std::max(1, src.width / 2), h = std::max(1, src.height / 2);
  out.width = w;
  out.height = h;
  out.px.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* r0 = src.px.data() + static_cast<size_t>(std::min(src.height - 1, y * 2)) * src.width;
    const uint32_t* r1 = src.px.data() + static_cast<size_t>(std::min(src.height - 1, y * 2 + 1)) * src.width;
    for (int x = 0; x < w; ++x) {
      int xa = std::min(src.width - 1, x * 2), xb = std::min(src.width - 1, x * 2 + 1);
      uint32_t p[4] = {r0[xa], r0[xb], r1[xa], r1[xb]};
      uint32_t o = 0;
      for (int c = 0; c < 32; c += 8) {
        // Starting at 2 rounds the quarter to nearest: 255, 0, 0 and 0 give 257 / 4 = 64. The
        // largest sum is 1022, which yields 255, so no channel spills into its neighbour.
        uint32_t sum = 2;
        for (uint32_t v : p) sum += (v >> c) & 255u;
        o |= (sum / 4) << c;
      }
      out.px[static_cast<size_t>(y) * w + x] = o;
    }
  }
  soft::Finish(out);
}

void CpuRefresh(const Texture& t) {
  Texture::Gpu& g = t.gpu();
  // After this call cpuLevels has at least its full-size entry, so front() is valid for the
  // callers. A changed version drops the shrunk regions along with the levels, because both were
  // derived from the old pixels.
  if (g.cpuVersion == t.version() && !g.cpuLevels.empty()) return;
  g.cpuLevels.clear();
  g.scaled.clear();
  g.cpuVersion = t.version();
  auto base = std::make_shared<soft::Image>();
  soft::MakeImage(t.pixels().data(), t.width(), t.height(), *base);
  g.cpuLevels.push_back(std::move(base));
}

// Screen corners (y up) to the surface's rows (y down).
soft::Vertex SoftVertex(Vector2 p, Color c, float u, float v) {
  // u and v pass through unchanged. Callers give them in texels of the image they draw with, not
  // as 0..1.
  soft::Vertex o;
  o.x = p.x;
  o.y = static_cast<float>(S().height) - p.y;
  o.color = c;
  o.u = u;
  o.v = v;
  return o;
}

constexpr size_t kMaxScaledPerTexture = 48;
// Counted in frames since the last draw. Expired entries are dropped when the same texture next
// needs a new size, not by a timer.
constexpr long long kScaledUnusedFrames = 300;
constexpr long long kMaxCachedPixels = 1 << 20;            // one shrunk region
constexpr long long kMaxCachedPixelsPerTexture = 4 << 20;  // all of a texture's

// The region `src` of `t` shrunk to w x h pixels, made once and kept while it is drawn.
soft::ImageRef Shrunk(const Texture& t, const Rect& src, int w, int h) {
  // The key is the exact region plus the exact pixel size, so a sprite whose size is animated gets
  // an entry for each size it passes through. That is why the limits below matter.
  State& s = S();
  Texture::Gpu& g = t.gpu();
  Texture::Gpu::Scaled* hit = nullptr;
  for (auto& e : g.scaled)
    if (e.w == w && e.h == h && e.sx == src.x && e.sy == src.y && e.sw == src.width && e.sh == src.height) {
      hit = &e;
      break;
    }
  if (!hit) {
    // Shrunk from the level that is at most twice the size, bilinearly: smooth edges, no shimmer.
    // A region squeezed on one axis only (a stretched bar) takes the level its other axis
    // needs, so that axis is not enlarged from a coarse level.
    int level = PickLevel(t, std::min(src.width, src.height),
                          std::min(src.width, src.height) * std::max(w / src.width, h / src.height));
    // Holding this reference keeps the level alive for the resampling, and CpuLevel may lower
    // level to the last one that exists.
    soft::ImageRef img = CpuLevel(t, level);
    if (!img) return nullptr;
    // Uses the level's real size, not a power of two: a 101-pixel texture has a 50-pixel level 1,
    // so the factor is 50 / 101.
    float kx = static_cast<float>(img->width) / t.width(), ky = static_cast<float>(img->height) / t.height();
    g.scaled.erase(std::remove_if(g.scaled.begin(), g.scaled.end(),
                                  [&](const auto& e) { return s.frameIndex - e.lastUsed > kScaledUnusedFrames; }),
                   g.scaled.end());
    // Bounded per texture by count and by pixels (16 MB): the least recently drawn go first.
    auto cached = [&] {
      // Recounted on each pass of the loop below, as every eviction changes the total; 64-bit so
      // that the products cannot overflow.
      long long n = 0;
      for (const auto& e : g.scaled) n += static_cast<long long>(e.w) * e.h;
      return n;
    };
    // Makes room before the new entry goes in. Stopping at an empty list means that an image over
    // the whole budget is still stored, alone. Evicting an entry drawn earlier in the frame is
    // fine for holders of its ImageRef, which shares ownership of the pixels.
    while (!g.scaled.empty() && (g.scaled.size() >= kMaxScaledPerTexture ||
                                 cached() + static_cast<long long>(w) * h > kMaxCachedPixelsPerTexture)) {
      auto old = std::min_element(g.scaled.begin(), g.scaled.end(),
                                  [](const auto& a, const auto& b) { return a.lastUsed < b.lastUsed; });
      g.scaled.erase(old);
    }
    Texture::Gpu::Scaled e;
    e.sx = src.x;
    e.sy = src.y;
    e.sw = src.width;
    e.sh = src.height;
    e.w = w;
    e.h = h;
    auto shrunk = std::make_shared<soft::Image>();
    soft::Resample(*img, src.x * kx, src.y * ky, src.width * kx, src.height * ky, w, h, *shrunk);
    e.image = std::move(shrunk);
    g.scaled.push_back(std::move(e));
    // Taken after the push, because growing the list can move its elements.
    hit = &g.scaled.back();
  }
  // Updated on hits as well as on new entries; expiry and eviction order both depend on it.
  hit->lastUsed = s.frameIndex;
  return hit->image;
}

// Takes the corners in DrawQuad's order and relies on its checks for a non-empty region. Sizes
// come from edge lengths, so they hold for rotated quads as well.
void CpuQuad(const Texture& t, const Rect& src, const Vector2 q[4], Color c, bool rowsFlat) {
  State& s = S();
  CpuRefresh(t);
  Texture::Gpu& g = t.gpu();
  float dstW = Vector2::Distance(q[0], q[1]), dstH = Vector2::Distance(q[0], q[3]);
  if (!rowsFlat) {
    // Rotated: the region shrunk to its size on screen (already filtered, edges anti-aliased)
    // and sampled at the nearest texel, a few operations a pixel; enlarged regions are sampled
    // bilinearly from the texture.
    int w = std::max(1, static_cast<int>(std::lround(dstW))), h = std::max(1, static_cast<int>(std::lround(dstH)));
    soft::ImageRef img;
    float u0, u1, v0, v1;
    bool nearest = false;
    // One shrinking axis is enough to use a shrunk copy. Its texel coordinates then cover the
    // whole w x h image instead of the region inside the texture.
    if (w < src.width || h < src.height) {
      img = Shrunk(t, src, w, h);
      u0 = 0, u1 = static_cast<float>(w), v0 = 0, v1 = static_cast<float>(h);
      nearest = true;
    } else {
      img = g.cpuLevels.front();
      u0 = src.x, u1 = src.x + src.width, v0 = src.y, v1 = src.y + src.height;
    }
    if (!img) return;
    // The bottom corners get v1, the larger row, because image rows run downwards.
    soft::Vertex v[4] = {SoftVertex(q[0], c, u0, v1), SoftVertex(q[1], c, u1, v1), SoftVertex(q[2], c, u1, v0),
                         SoftVertex(q[3], c, u0, v0)};
    soft::FillPolygon(v, 4, std::move(img), nearest);
    return;
  }
  // Mirroring is carried by the corner order alone: the image's left edge lying right of its right
  // edge means a horizontal flip.
  bool flipX = q[1].x < q[0].x, flipY = q[3].y < q[0].y;
  float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
  float y0 = s.height - std::max(q[0].y, q[3].y), y1 = s.height - std::min(q[0].y, q[3].y);
  // A pixel is covered when its centre lies in the half-open span. From 10.5 to 12.5 this gives 10
  // and 12, so pixels 10 and 11, and a neighbour starting at 12.5 begins at 12: no gap and no
  // overlap. A sliver that holds no centre ends up with width 0 and is skipped.
  int ix0 = static_cast<int>(std::ceil(x0 - 0.5f)), ix1 = static_cast<int>(std::ceil(x1 - 0.5f));
  int iy0 = static_cast<int>(std::ceil(y0 - 0.5f)), iy1 = static_cast<int>(std::ceil(y1 - 0.5f));
  int w = ix1 - ix0, h = iy1 - iy0;
  if (w <= 0 || h <= 0) return;
  // Off screen: nothing to make or draw.
  if (ix1 <= 0 || iy1 <= 0 || ix0 >= s.width || iy0 >= s.height) return;
  // Same-size draws count as enlarging too, as they need no shrunk copy.
  const bool enlarging = w >= src.width && h >= src.height;
  // Very large results are scaled straight to the frame, so that one big picture does not use up
  // the texture's cache.
  if (enlarging || static_cast<long long>(w) * h > kMaxCachedPixels) {
    // The software renderer's look when enlarging: the nearest texel.
    soft::BlitScaled(g.cpuLevels.front(), src.x, src.y, src.width, src.height, ix0, iy0, w, h, flipX, flipY, c);
    return;
  }
  soft::ImageRef img = Shrunk(t, src, w, h);
  if (img) soft::Blit(std::move(img), ix0, iy0, flipX, flipY, c);
}

}  // namespace

// The headless counterpart of Upload: builds missing half sizes in order and writes the level
// really used back to level. Null means the texture has no pixels.
soft::ImageRef CpuLevel(const Texture& t, int& level) {
  if (t.width() <= 0 || t.height() <= 0) return nullptr;
  CpuRefresh(t);
  auto& lv = t.gpu().cpuLevels;
  while (level >= static_cast<int>(lv.size())) {
    const soft::Image& prev = *lv.back();
    // Halving 1x1 gives 1x1 again, so without this stop a too high level would keep the loop
    // adding copies.
    if (prev.width <= 1 && prev.height <= 1) break;
    auto next = std::make_shared<soft::Image>();
    Half(prev, *next);
    lv.push_back(std::move(next));
  }
  level = std::clamp(level, 0, static_cast<int>(lv.size()) - 1);
  return lv[static_cast<size_t>(level)];
}

// Hands the top of the clip stack to whichever backend draws. The top is enough because PushClip
// stores rects already cut to their parents. It must run after every change to the stack.
void ApplyClip() {
  State& s = S();
  if (s.cpu) {
    if (s.clips.empty()) {
      soft::SetClip(0, 0, s.width, s.height);
    } else {
      SDL_Rect r = ToSdl(s.clips.back());
      // The software rasteriser takes two corners, whereas SDL_Rect holds a corner and a size.
      soft::SetClip(r.x, r.y, r.x + std::max(0, r.w), r.y + std::max(0, r.h));
    }
    return;
  }
  if (!s.renderer) return;
  if (s.clips.empty()) {
    SDL_RenderSetClipRect(s.renderer, nullptr);
    return;
  }
  SDL_Rect r = ToSdl(s.clips.back());
  if (r.w <= 0 || r.h <= 0) r = {-1, -1, 0, 0};  // nothing visible
  SDL_RenderSetClipRect(s.renderer, &r);
}

// src is in texels of the full-size texture, y down. The corners are the image's bottom-left,
// bottom-right, top-right and top-left, in screen pixels with y up; passing them swapped mirrors
// the picture.
void DrawQuad(const Texture* t, const Rect& src, const Vector2 q[4], Color c) {
  State& s = S();
  if (!s.renderer || !t || c.a <= 0.001f || src.width <= 0 || src.height <= 0) return;
  if (s.cpu) {
    bool flat = Near(q[0].y, q[1].y) && Near(q[3].y, q[2].y) && Near(q[0].x, q[3].x) && Near(q[1].x, q[2].x);
    CpuQuad(*t, src, q, c, flat);
    return;
  }
  float dstW = Vector2::Distance(q[0], q[1]), dstH = Vector2::Distance(q[0], q[3]);
  // The more squeezed axis decides: a 100x100 region drawn at 100x20 counts as 20, a ratio of 5,
  // hence level 2. Shrunk instead goes by the less squeezed axis, since it resamples afterwards.
  int level = PickLevel(*t, std::min(src.width, src.height),
                        std::min(src.width, src.height) * std::min(dstW / src.width, dstH / src.height));
  int lw = 0, lh = 0;
  SDL_Texture* tex = Upload(*t, level, lw, lh);
  if (!tex) return;
  // src refers to the full-size texture, so it has to be converted to the level that Upload
  // settled on.
  float sx = static_cast<float>(lw) / t->width(), sy = static_cast<float>(lh) / t->height();
  Rect ls{src.x * sx, src.y * sy, src.width * sx, src.height * sy};

  // Axis-aligned (possibly mirrored) quads are plain copies.
  bool rowsFlat = Near(q[0].y, q[1].y) && Near(q[3].y, q[2].y) && Near(q[0].x, q[3].x) && Near(q[1].x, q[2].x);
  if (rowsFlat) {
    bool flipX = q[1].x < q[0].x, flipY = q[3].y < q[0].y;
    float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
    float y0 = std::min(q[0].y, q[3].y), y1 = std::max(q[0].y, q[3].y);
    SDL_FRect dst{x0, s.height - y1, x1 - x0, y1 - y0};
    // SDL copies from whole texels. The minimum of 1 keeps a thin region from rounding to nothing
    // at a coarse level.
    SDL_Rect sr{static_cast<int>(std::floor(ls.x + 0.5f)), static_cast<int>(std::floor(ls.y + 0.5f)),
                std::max(1, static_cast<int>(std::floor(ls.width + 0.5f))),
                std::max(1, static_cast<int>(std::floor(ls.height + 0.5f)))};
    SDL_Color col = ToSdlColor(c);
    // Colour and alpha modulation stay on the SDL texture between draws, so each draw has to set
    // its own.
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    // Opaque pixels with full alpha overwrite the target anyway, so blending can be left out
    // without changing the result.
    bool blend = !(t->opaque() && col.a == 255);
    SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip)
      SDL_RenderCopyExF(s.renderer, tex, &sr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else
      SDL_RenderCopyF(s.renderer, tex, &sr, &dst);
    return;
  }
  // The tint travels in the vertex colours here. A modulation left by an earlier flat draw would
  // otherwise multiply into it.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  float u0 = ls.x / lw, u1 = (ls.x + ls.width) / lw, v0 = ls.y / lh, v1 = (ls.y + ls.height) / lh;
  SDL_Color col = ToSdlColor(c);
  SDL_Vertex v[4] = {
      {{q[0].x, s.height - q[0].y}, col, {u0, v1}},
      {{q[1].x, s.height - q[1].y}, col, {u1, v1}},
      {{q[2].x, s.height - q[2].y}, col, {u1, v0}},
      {{q[3].x, s.height - q[3].y}, col, {u0, v0}},
  };
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(s.renderer, tex, v, 4, kIdx, 6);
}

// colors[i] belongs to q[i]. A single colour on an axis-aligned rect takes the cheap rectangle
// fill; other cases go through a gradient rect or polygon on the CPU, or two triangles in SDL.
void FillQuad(const Vector2 q[4], const Color colors[4]) {
  State& s = S();
  if (!s.renderer) return;
  bool uniform = colors[0] == colors[1] && colors[0] == colors[2] && colors[0] == colors[3];
  bool rowsFlat = Near(q[0].y, q[1].y) && Near(q[3].y, q[2].y) && Near(q[0].x, q[3].x) && Near(q[1].x, q[2].x);
  if (s.cpu) {
    if (uniform && colors[0].a <= 0.001f) return;
    if (rowsFlat) {
      float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
      float y0 = std::min(q[0].y, q[3].y), y1 = std::max(q[0].y, q[3].y);
      if (uniform) {
        soft::FillRect(x0, s.height - y1, x1, s.height - y0, colors[0]);
        return;
      }
      // Corners by where they landed on screen (the view may mirror them).
      Color tl, tr, bl, br;
      float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
      for (int i = 0; i < 4; ++i) {
        // Compares each corner with the middle of the rect. With x from 0 to 10, a mirrored q[0]
        // at x = 10 is sorted to the right although it is the quad's own left corner.
        bool left = q[i].x < mx, top = q[i].y > my;
        (top ? (left ? tl : tr) : (left ? bl : br)) = colors[i];
      }
      soft::FillGradientRect(x0, s.height - y1, x1, s.height - y0, tl, tr, bl, br);
      return;
    }
    soft::Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SoftVertex(q[i], colors[i], 0, 0);
    soft::FillPolygon(v, 4, nullptr);
    return;
  }
  if (uniform && rowsFlat) {
    if (colors[0].a <= 0.001f) return;
    SDL_Color c = ToSdlColor(colors[0]);
    float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
    float y0 = std::min(q[0].y, q[3].y), y1 = std::max(q[0].y, q[3].y);
    SDL_FRect r{x0, s.height - y1, x1 - x0, y1 - y0};
    // Set on every fill, as SDL keeps the draw blend mode from the previous one.
    SDL_SetRenderDrawBlendMode(s.renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(s.renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(s.renderer, &r);
    return;
  }
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {{q[i].x, s.height - q[i].y}, ToSdlColor(colors[i]), {0, 0}};
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(s.renderer, nullptr, v, 4, kIdx, 6);
}

// Without indices each three vertices in a row form a triangle. uv is 0..1 of the texture with v
// down, so it fits any level unchanged. A null texture draws plain vertex colours.
void DrawTriangles(const Texture* t, std::span<const Vertex2D> verts, std::span<const int> idx, int level) {
  State& s = S();
  if (!s.renderer || verts.empty()) return;
  if (s.cpu) {
    soft::ImageRef img = t ? CpuLevel(*t, level) : nullptr;
    // A texture that yields no image skips the draw instead of showing untextured triangles.
    if (t && !img) return;
    const float uw = img ? static_cast<float>(img->width) : 0.f, vh = img ? static_cast<float>(img->height) : 0.f;
    const size_t n = idx.empty() ? verts.size() : idx.size();
    // One or two leftover entries at the end do not make a triangle and are ignored.
    for (size_t i = 0; i + 2 < n; i += 3) {
      soft::Vertex tri[3];
      bool ok = true;
      for (int k = 0; k < 3; ++k) {
        size_t j = idx.empty() ? i + k : static_cast<size_t>(idx[i + k]);
        // A negative index turns into a huge size_t, so this one test catches both ends. Just the
        // triangle concerned is dropped.
        if (j >= verts.size()) {
          ok = false;
          break;
        }
        const Vertex2D& p = verts[j];
        tri[k] = SoftVertex(p.position, p.color, p.uv.x * uw, p.uv.y * vh);
      }
      if (ok) soft::FillPolygon(tri, 3, img);
    }
    return;
  }
  SDL_Texture* tex = nullptr;
  if (t) {
    int lw = 0, lh = 0;
    tex = Upload(*t, level, lw, lh);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  // Keeps its capacity between calls, so repeated draws need no new allocation.
  thread_local std::vector<SDL_Vertex> sv;
  sv.resize(verts.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    const auto& p = verts[i];
    sv[i] = {{p.position.x, s.height - p.position.y}, ToSdlColor(p.color), {p.uv.x, p.uv.y}};
  }
  SDL_RenderGeometry(s.renderer, tex, sv.data(), static_cast<int>(sv.size()), idx.empty() ? nullptr : idx.data(),
                     static_cast<int>(idx.size()));
}

}  // namespace render

// ---- screen-space calls ------------------------------------------------------------------

namespace {

// Corners (bl, br, tr, tl) of a rect rotated about its pivot.
void RectCorners(const Rect& r, Vector2 pivot, float rotation, Vector2 out[4]) {
  out[0] = {r.x, r.y};
  out[1] = {r.xMax(), r.y};
  out[2] = {r.xMax(), r.yMax()};
  out[3] = {r.x, r.yMax()};
  // Returning early keeps unrotated corners exact, free of sine and cosine rounding.
  if (rotation == 0) return;
  // The pivot is a fraction of the rect, and positive angles turn counter-clockwise with y up: the
  // corner (0, 0) of a 2x2 rect turned by 90 about its centre lands on (2, 0).
  Vector2 p{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
  float cs = std::cos(rotation * Mathf::Deg2Rad), sn = std::sin(rotation * Mathf::Deg2Rad);
  for (int i = 0; i < 4; ++i) {
    Vector2 d = out[i] - p;
    out[i] = {p.x + d.x * cs - d.y * sn, p.y + d.x * sn + d.y * cs};
  }
}

// Maps a point given in 0..1 of the rect to the screen, through the rect's rotation.
struct RectFrame {
  Vector2 origin, ax, ay;  // origin = bottom-left corner, ax/ay = full edges
  Vector2 At(float u, float v) const { return origin + ax * u + ay * v; }
};
// Three corners are enough, since a rotated rect is still a parallelogram and the fourth follows
// from the two edges.
RectFrame FrameOf(const Vector2 c[4]) { return {c[0], c[1] - c[0], c[3] - c[0]}; }

// Draws the part u0..u1, v0..v1 of the frame with the artwork that belongs there, so a partial
// fill crops the sprite instead of squeezing it. With flipX, the screen part 0..0.3 shows the
// sprite's 0.7..1.
void DrawSpriteQuad(const Sprite& sp, const RectFrame& f, float u0, float v0, float u1, float v1, Color c,
                    bool flipX, bool flipY) {
  // u/v are 0..1 of the sprite region, v up; the texture's y runs down.
  float su0 = flipX ? 1 - u0 : u0, su1 = flipX ? 1 - u1 : u1;
  float sv0 = flipY ? 1 - v0 : v0, sv1 = flipY ? 1 - v1 : v1;
  Vector2 q[4] = {f.At(u0, v0), f.At(u1, v0), f.At(u1, v1), f.At(u0, v1)};
  float sxMin = std::min(su0, su1), sxMax = std::max(su0, su1);
  float syMin = std::min(sv0, sv1), syMax = std::max(sv0, sv1);
  Rect src{sp.rect.x + sp.rect.width * sxMin, sp.rect.y + sp.rect.height * (1 - syMax),
           sp.rect.width * (sxMax - sxMin), sp.rect.height * (syMax - syMin)};
  // The region is already the mirrored one; swapping the corners makes DrawQuad mirror the pixels
  // inside it too.
  if (flipX) {
    std::swap(q[0], q[1]);
    std::swap(q[2], q[3]);
  }
  if (flipY) {
    std::swap(q[0], q[3]);
    std::swap(q[1], q[2]);
  }
  render::DrawQuad(sp.texture.get(), src, q, c);
}

// Point on the boundary of the unit square [-1, 1]^2 in the direction of `deg`.
Vector2 SquarePoint(float deg) {
  float a = deg * Mathf::Deg2Rad;
  Vector2 d{std::cos(a), std::sin(a)};
  // Dividing by the larger component pushes the direction out to the square: 45 degrees gives (1,
  // 1). That component is at least about 0.707, so it cannot be zero.
  float m = std::max(std::fabs(d.x), std::fabs(d.y));
  return d / m;
}

void DrawRadial(const Sprite& sp, const RectFrame& f, const SpriteFill& fill, Color c, bool flipX, bool flipY) {
  // Start angles in degrees counter-clockwise from the right: origin 0 is the bottom, 1 the right,
  // 2 the top and 3 the left.
  static const float kOriginAngle[4] = {-90, 0, 90, 180};
  float start = kOriginAngle[Mathf::Clamp(fill.origin, 0, 3)];
  float sweep = Mathf::Clamp01(fill.amount) * 360.f * (fill.clockwise ? -1.f : 1.f);
  float end = start + sweep;
  // Fan from the centre through the start, every square corner passed, and the end.
  std::vector<float> angles{start};
  float step = fill.clockwise ? -90.f : 90.f;
  // Square corners lie at 45 plus multiples of 90; this finds the first one in the sweep
  // direction. Clockwise from the top with amount 0.25, start is 90 and end 0, so the corner is 45
  // and the next, -45, is past the end. The angles 90, 45 and 0 make two triangles.
  float corner = fill.clockwise ? std::floor((start - 45.f) / 90.f) * 90.f + 45.f
                                : std::ceil((start - 45.f) / 90.f) * 90.f + 45.f;
  if (corner == start) corner += step;
  for (int i = 0; i < 5; ++i, corner += step) {
    if (fill.clockwise ? corner <= end : corner >= end) break;
    angles.push_back(corner);
  }
  angles.push_back(end);
  std::vector<Vertex2D> v;
  std::vector<int> idx;
  auto add = [&](float u, float vv) {
    // Just the texture coordinate is flipped, not the position, so a mirrored sprite still fills
    // in the same direction on screen.
    float tu = flipX ? 1 - u : u, tv = flipY ? 1 - vv : vv;
    Vertex2D p;
    p.position = f.At(u, vv);
    p.color = c;
    p.uv = {(sp.rect.x + sp.rect.width * tu) / sp.texture->width(),
            (sp.rect.y + sp.rect.height * (1 - tv)) / sp.texture->height()};
    v.push_back(p);
  };
  // Must come first: the index loop uses vertex 0 as the hub of every triangle.
  add(0.5f, 0.5f);
  for (float a : angles) {
    Vector2 p = SquarePoint(a);
    add(0.5f + p.x * 0.5f, 0.5f + p.y * 0.5f);
  }
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    idx.push_back(0);
    idx.push_back(static_cast<int>(i));
    idx.push_back(static_cast<int>(i + 1));
  }
  render::DrawTriangles(sp.texture.get(), v, idx);
}

}  // namespace

bool Renderer::drawing() { return render::S().drawing; }

void Renderer::DrawSolidRect(const Rect& r, Color c, float rotation) {
  if (!render::S().drawing) return;
  Vector2 q[4];
  RectCorners(r, {0.5f, 0.5f}, rotation, q);
  Color cs[4] = {c, c, c, c};
  render::FillQuad(q, cs);
}

void Renderer::DrawRectOutline(const Rect& r, Color c, float t) {
  if (!render::S().drawing) return;
  // Limits the line to half the rect so that opposite sides do not overlap: a 10x4 rect with t = 3
  // gets t = 2.
  t = std::min({t, r.width * 0.5f, r.height * 0.5f});
  DrawSolidRect({r.x, r.y, r.width, t}, c);
  DrawSolidRect({r.x, r.yMax() - t, r.width, t}, c);
  // The side strips leave out the corners already drawn, which would otherwise be blended twice
  // with a translucent colour.
  DrawSolidRect({r.x, r.y + t, t, r.height - 2 * t}, c);
  DrawSolidRect({r.xMax() - t, r.y + t, t, r.height - 2 * t}, c);
}

void Renderer::DrawSprite(const Sprite* sp, const Rect& r, float rotation, Color c, const SpriteFill& fill) {
  SpriteDrawOptions o;
  o.rotation = rotation;
  o.color = c;
  o.fill = fill;
  DrawSprite(sp, r, o);
}

// The steps run in a fixed order: fit the aspect, rotate, apply a partial fill, then slice or draw
// whole. A partial fill returns before slicing, so a bordered sprite is stretched plainly until
// its amount reaches 1.
void Renderer::DrawSprite(const Sprite* sp, const Rect& rIn, const SpriteDrawOptions& o) {
  if (!render::S().drawing || !sp || !sp->texture || rIn.width <= 0 || rIn.height <= 0) return;
  Rect r = rIn;
  if (o.preserveAspect && sp->rect.width > 0 && sp->rect.height > 0) {
    // The smaller factor makes the sprite fit inside, centred: 200x100 in a 100x100 rect gives k =
    // 0.5 and a 100x50 picture moved up by 25. The pivot then refers to this fitted rect.
    float k = std::min(r.width / sp->rect.width, r.height / sp->rect.height);
    float w = sp->rect.width * k, h = sp->rect.height * k;
    r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
  }
  Vector2 q[4];
  RectCorners(r, o.pivot, o.rotation, q);
  RectFrame f = FrameOf(q);
  float amount = Mathf::Clamp01(o.fill.amount);
  if (amount <= 0) return;
  if (amount < 1) {
    switch (o.fill.method) {
      case FillMethod::Horizontal:
        if (o.fill.origin == 1)
          DrawSpriteQuad(*sp, f, 1 - amount, 0, 1, 1, o.color, o.flipX, o.flipY);
        else
          DrawSpriteQuad(*sp, f, 0, 0, amount, 1, o.color, o.flipX, o.flipY);
        return;
      case FillMethod::Vertical:
        if (o.fill.origin == 1)
          DrawSpriteQuad(*sp, f, 0, 1 - amount, 1, 1, o.color, o.flipX, o.flipY);
        else
          DrawSpriteQuad(*sp, f, 0, 0, 1, amount, o.color, o.flipX, o.flipY);
        return;
      case FillMethod::Radial360:
        DrawRadial(*sp, f, o.fill, o.color, o.flipX, o.flipY);
        return;
    }
  }
  if (o.sliced && sp->hasBorder()) {
    // Borders in screen pixels, shrunk together when the rect is too small for them.
    float bl = sp->borderLeft * o.borderScale, br = sp->borderRight * o.borderScale;
    float bb = sp->borderBottom * o.borderScale, bt = sp->borderTop * o.borderScale;
    // Borders of 30 and 30 on a 40-wide rect are scaled by 40 / 60 to 20 each, which leaves no
    // middle column. The divisor is positive whenever it is used, since it exceeds the rect's
    // size.
    float kx = bl + br > r.width ? r.width / (bl + br) : 1.f, ky = bb + bt > r.height ? r.height / (bb + bt) : 1.f;
    float xs[4] = {0, bl * kx / r.width, 1 - br * kx / r.width, 1};
    float ys[4] = {0, bb * ky / r.height, 1 - bt * ky / r.height, 1};
    // Cuts in the artwork use the unscaled borders, so borderScale and the shrinking above change
    // the size on screen but not which texels are shown.
    float us[4] = {0, sp->borderLeft / sp->rect.width, 1 - sp->borderRight / sp->rect.width, 1};
    float vs[4] = {0, sp->borderBottom / sp->rect.height, 1 - sp->borderTop / sp->rect.height, 1};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        // Skips cells without area, such as those of a missing border or a middle that has been
        // squeezed out.
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        Vector2 cq[4] = {f.At(xs[i], ys[j]), f.At(xs[i + 1], ys[j]), f.At(xs[i + 1], ys[j + 1]), f.At(xs[i], ys[j + 1])};
        float u0 = o.flipX ? 1 - us[i + 1] : us[i], u1 = o.flipX ? 1 - us[i] : us[i + 1];
        float v0 = o.flipY ? 1 - vs[j + 1] : vs[j], v1 = o.flipY ? 1 - vs[j] : vs[j + 1];
        Rect src{sp->rect.x + sp->rect.width * u0, sp->rect.y + sp->rect.height * (1 - v1),
                 sp->rect.width * (u1 - u0), sp->rect.height * (v1 - v0)};
        if (o.flipX) {
          std::swap(cq[0], cq[1]);
          std::swap(cq[2], cq[3]);
        }
        if (o.flipY) {
          std::swap(cq[0], cq[3]);
          std::swap(cq[1], cq[2]);
        }
        render::DrawQuad(sp->texture.get(), src, cq, o.color);
      }
    }
    return;
  }
  DrawSpriteQuad(*sp, f, 0, 0, 1, 1, o.color, o.flipX, o.flipY);
}

void Renderer::DrawGeometry(const Texture* t, std::span<const Vertex2D> v, std::span<const int> idx) {
  if (!render::S().drawing) return;
  render::DrawTriangles(t, v, idx);
}

void Renderer::PushClip(const Rect& r) {
  auto& s = render::S();
  // Cutting against the current top means a nested clip can shrink the visible area but not widen
  // it. Each push needs its own PopClip, or later draws stay clipped.
  Rect base = s.clips.empty() ? Rect{0, 0, float(s.width), float(s.height)} : s.clips.back();
  s.clips.push_back(Rect::Intersect(base, r));
  render::ApplyClip();
}

void Renderer::PopClip() {
  auto& s = render::S();
  // An unmatched pop is logged and otherwise ignored, leaving the active clip as it is.
  if (s.clips.empty()) {
    Log::Error("render: PopClip without a PushClip");
    return;
  }
  s.clips.pop_back();
  render::ApplyClip();
}

Rect Renderer::currentClip() {
  auto& s = render::S();
  // The result is the combined clip, not the rect last passed to PushClip; without clips it is the
  // whole frame.
  return s.clips.empty() ? Rect{0, 0, float(s.width), float(s.height)} : s.clips.back();
}

}  // namespace zorbly
