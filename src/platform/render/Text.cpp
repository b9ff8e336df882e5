// Text through SDL_ttf: fonts per size, and a cache of rendered (white) text blocks that are
// tinted per draw and dropped when unused.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/io/Log.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"

namespace zorbly {
namespace {

// Absolute paths, so drawing text depends on these fonts being installed on the machine.
const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr long long kEvictAfterFrames = 180;
constexpr size_t kMaxEntries = 1024;

// The surface is the lasting master copy; texture and mask are derived from it on demand. There is
// no destructor, so an entry must go through FreeEntry before it is erased.
struct TextEntry {
  SDL_Surface* surface = nullptr;  // white text with alpha
  SDL_Texture* texture = nullptr;
  // The renderer generation the texture was made for; the handle is usable only while this equals
  // the current one.
  unsigned generation = 0;
  int width = 0, height = 0;
  long long lastUsed = 0;
  long long touch = 0;  // monotonic use counter, for trimming when no frames run
  std::shared_ptr<const render::soft::Mask> mask;  // the headless frame's copy of its coverage
};

struct TextState {
  bool ttfInit = false;
  // One flag per face, regular then bold, so a missing font is reported once and not on every
  // draw.
  bool alerted[2] = {false, false};
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  std::unordered_map<std::string, TextEntry> cache;
  long long touches = 0;
};
TextState& T() {
  static TextState t;
  return t;
}

TTF_Font* FontFor(int size, bool bold) {
  auto& t = T();
  // Clamped before the key is built, so sizes 0 and 1 share one font.
  size = Mathf::Clamp(size, 1, 512);
  auto key = std::make_pair(size, bold);
  auto it = t.fonts.find(key);
  if (it != t.fonts.end()) return it->second;
  if (!t.ttfInit) {
    if (TTF_Init() != 0) {
      if (!t.alerted[0]) Log::Alert(std::string("text: cannot start SDL_ttf: ") + TTF_GetError());
      // Silences both faces, since neither can open without the library. Nothing is stored in the
      // font map here, so a later call tries the start again.
      t.alerted[0] = t.alerted[1] = true;
      return nullptr;
    }
    t.ttfInit = true;
  }
  TTF_Font* f = TTF_OpenFont(bold ? kBold : kRegular, size);
  if (!f) {
    if (!t.alerted[bold ? 1 : 0])
      Log::Alert(std::string("text: font missing: ") + (bold ? kBold : kRegular) + " (install fonts-dejavu-core); " +
                 "text is not drawn");
    t.alerted[bold ? 1 : 0] = true;
  }
  t.fonts[key] = f;  // a miss is remembered too
  return f;
}

void FreeEntry(TextEntry& e) {
  // A texture from an earlier generation went away with its renderer, so only the pointer is
  // dropped; destroying it again would touch freed memory.
  if (e.texture && e.generation == render::S().generation && render::S().renderer) SDL_DestroyTexture(e.texture);
  e.texture = nullptr;
  if (e.surface) SDL_FreeSurface(e.surface);
  e.surface = nullptr;
}

void Trim() {
  auto& c = T().cache;
  // Over the limit, drops the less recently used half. Touch values are unique, so with 1025
  // entries the cut is the 513th oldest: 512 go and 513 stay. nth_element finds that median
  // without a full sort.
  if (c.size() <= kMaxEntries) return;
  std::vector<long long> ages;
  ages.reserve(c.size());
  for (auto& [k, e] : c) ages.push_back(e.touch);
  std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
  long long cut = ages[ages.size() / 2];
  for (auto it = c.begin(); it != c.end();) {
    if (it->second.touch < cut) {
      FreeEntry(it->second);
      it = c.erase(it);
    } else {
      ++it;
    }
  }
}

// hAlign: 0 left, 1 centre, 2 right (matters for wrapped and multi-line text).
TextEntry* Entry(std::string_view text, int size, bool bold, int wrapWidth, int hAlign) {
  // Returns a pointer into the cache, rendering the block on a miss, or null for empty text or a
  // failure. Adding entries does not move it, but erasing this one in Trim or TextEndFrame ends
  // its life.
  if (text.empty()) return nullptr;
  std::string key;
  key.reserve(text.size() + 24);
  key.append(text);
  // The separator keeps text and settings apart, so "a1" at size 2 cannot match "a" at size 12.
  // "Hi" in bold 24, unwrapped and centred, ends in 24b0a1.
  key.push_back('\x1f');
  key += std::to_string(size) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "a" + std::to_string(hAlign);
  auto& t = T();
  auto it = t.cache.find(key);
  if (it == t.cache.end()) {
    TTF_Font* f = FontFor(size, bold);
    if (!f) return nullptr;
    std::string s(text);
    // The plain render call draws a single line, so a newline also needs the wrapped one; there,
    // width 0 breaks at newlines only.
    bool multi = wrapWidth > 0 || s.find('\n') != std::string::npos;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* raw;
    if (multi) {
      // Alignment is state on the font, which other blocks share, so it is set before every
      // wrapped render.
      TTF_SetFontWrappedAlign(f, hAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : (hAlign == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT));
      raw = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    } else {
      raw = TTF_RenderUTF8_Blended(f, s.c_str(), white);
    }
    if (!raw) {
      Log::Error(std::string("text: cannot render \"") + s.substr(0, 40) + "\": " + TTF_GetError());
      return nullptr;
    }
    // A fixed four-byte format lets Blit find the alpha byte at a known offset.
    SDL_Surface* surf = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!surf) return nullptr;
    TextEntry e;
    e.surface = surf;
    e.width = surf->w;
    e.height = surf->h;
    it = t.cache.emplace(std::move(key), e).first;
  }
  // Hits and misses both refresh the two stamps: lastUsed drives the per-frame eviction, touch
  // drives Trim.
  it->second.lastUsed = render::S().frameIndex;
  it->second.touch = ++t.touches;
  return &it->second;
}

int HAlignOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft: return 0;
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return 1;
    default: return 2;
  }
}
int VAlignOf(TextAnchor a) {  // 0 top, 1 middle, 2 bottom
  // Needs the enum to list anchors in rows of three from the top: value 4 gives 1, the middle row.
  int i = static_cast<int>(a);
  return i / 3;
}

// yTop is the block's top edge measured up from the bottom of the screen; both paths subtract it
// from the height to get a row counted from the top.
void Blit(TextEntry& e, float x, float yTop, Color c) {
  auto& s = render::S();
  if (s.cpu) {
    if (!e.mask) {
      // The block is white: its alpha bytes are the coverage to paint in the colour.
      static uint64_t nextId = 0;
      // Alpha is the highest byte of an ARGB8888 pixel, so it comes last in memory on
      // little-endian machines and first on big-endian ones.
      constexpr int kAlphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 3 : 0;
      auto m = std::make_shared<render::soft::Mask>();
      m->width = e.width;
      m->height = e.height;
      m->id = ++nextId;
      m->alpha.resize(static_cast<size_t>(e.width) * e.height);
      const auto* src = static_cast<const uint8_t*>(e.surface->pixels);
      for (int y = 0; y < e.height; ++y) {
        // Steps by pitch because surface rows may carry padding beyond width * 4 bytes.
        const uint8_t* row = src + static_cast<size_t>(y) * e.surface->pitch + kAlphaByte;
        for (int i = 0; i < e.width; ++i) m->alpha[static_cast<size_t>(y) * e.width + i] = row[i * 4];
      }
      e.mask = std::move(m);
    }
    render::soft::BlitMask(e.mask, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(s.height - yTop)),
                           c);
    return;
  }
  // Rebuilds from the kept surface after a renderer change. A failed creation leaves the pointer
  // null, so the next draw tries again.
  if (!e.texture || e.generation != s.generation) {
    e.texture = SDL_CreateTextureFromSurface(s.renderer, e.surface);
    e.generation = s.generation;
    if (!e.texture) return;
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeNearest);  // drawn 1:1
  }
  // Set on every draw, because the same cached texture serves differently coloured text and its
  // shadow.
  SDL_SetTextureColorMod(e.texture, render::ToByte(c.r), render::ToByte(c.g), render::ToByte(c.b));
  SDL_SetTextureAlphaMod(e.texture, render::ToByte(c.a));
  SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(s.height - yTop)), e.width, e.height};
  SDL_RenderCopy(s.renderer, e.texture, nullptr, &dst);
}

}  // namespace

void Renderer::DrawText(std::string_view text, const Rect& r, const TextStyle& st) {
  auto& s = render::S();
  // Fully transparent text still goes on when its shadow is visible.
  if (!s.drawing || text.empty() || (st.color.a <= 0 && (!st.shadow || st.shadowColor.a <= 0))) return;
  int h = HAlignOf(st.alignment), v = VAlignOf(st.alignment);
  // At least 1 when wrapping, because 0 means no wrapping to Entry.
  TextEntry* e = Entry(text, st.size, st.bold, st.wrap ? std::max(1, static_cast<int>(r.width)) : 0, h);
  if (!e) return;
  float x = h == 0 ? r.x : (h == 1 ? r.x + (r.width - e->width) * 0.5f : r.xMax() - e->width);
  // For a rectangle at y 100, height 50, and a block 20 high, the top edge is 150, 135 or 120 for
  // top, middle and bottom. Larger blocks spill over, as nothing clips here.
  float top = v == 0 ? r.yMax() : (v == 1 ? r.y + (r.height + e->height) * 0.5f : r.y + e->height);
  // The shadow goes first so the text paints over it.
  if (st.shadow && st.shadowColor.a > 0) Blit(*e, x + st.shadowOffset.x, top + st.shadowOffset.y, st.shadowColor);
  if (st.color.a > 0) Blit(*e, x, top, st.color);
}

void Renderer::DrawText(std::string_view text, int sizePx, bool bold, const Rect& r, TextAnchor alignment, Color c,
                        bool wrap) {
  TextStyle st;
  st.size = sizePx;
  st.bold = bold;
  st.alignment = alignment;
  st.color = c;
  st.wrap = wrap;
  DrawText(text, r, st);
}

Vector2 Renderer::MeasureText(std::string_view text, int sizePx, bool bold, float wrapWidth) {
  if (text.empty()) return {0, 0};
  // Uses the same cache as drawing, so a left-aligned draw with equal settings reuses this block.
  TextEntry* e = Entry(text, sizePx, bold, wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth)) : 0, 0);
  if (!e) return {0, 0};
  Vector2 size{static_cast<float>(e->width), static_cast<float>(e->height)};
  // Keeps the cache bounded when text is measured while no frames run. The block just measured has
  // the newest touch, so it survives.
  Trim();
  return size;
}

float Renderer::LineHeight(int sizePx, bool bold) {
  TTF_Font* f = FontFor(sizePx, bold);
  return f ? static_cast<float>(TTF_FontLineSkip(f)) : 0.f;
}

size_t Renderer::cachedTextCount() { return T().cache.size(); }

namespace render {

void TextEndFrame() {
  auto& c = T().cache;
  long long now = S().frameIndex;
  for (auto it = c.begin(); it != c.end();) {
    // An entry last used on frame 10 goes at the end of frame 191, when the gap first exceeds 180.
    if (now - it->second.lastUsed > kEvictAfterFrames) {
      FreeEntry(it->second);
      it = c.erase(it);
    } else {
      ++it;
    }
  }
  Trim();
}

void TextShutdown() {
  // Textures go with the renderer; keep the rendered surfaces for the next display.
  for (auto& [k, e] : T().cache) {
    // The renderer must still be alive here for its textures to be destroyed. Clearing the pointer
    // makes the next Blit build a new texture from the surface.
    if (e.texture && e.generation == S().generation && S().renderer) SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
  }
}

}  // namespace render
}  // namespace zorbly
