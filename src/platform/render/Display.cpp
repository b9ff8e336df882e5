// Window and headless backends and the render pass of each frame. The window itself and its
// events are platform/window's.
#include "platform/render/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/io/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenEffects.h"
#include "platform/render/WorldRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/window/Window.h"

namespace zorbly {

namespace {

// What the display keeps between frames beyond render::S(). The textures belong to the current
// renderer, so they must be dropped or forgotten whenever that renderer goes.
struct DisplayState {
  Engine::HookId renderHook = 0;
  SDL_Texture* blurTexture = nullptr;
  int blurW = 0, blurH = 0;
  // The window shows the frame render::soft drew into `render::S().surface`, copied into this
  // streaming texture and stretched over the whole output by the renderer.
  SDL_Texture* frameTexture = nullptr;
  int frameW = 0, frameH = 0;
  int refusedW = 0, refusedH = 0;  // a size the frame target could not be made at (not retried)
  // Time spent presenting window frames (upload, copy, present), reported when the window closes.
  double presentSeconds = 0, presentMax = 0;
  long long presents = 0;
  std::vector<uint8_t> capture;  // window screenshots: what the renderer put out, read back before present
  // Headless blur: the last blurred frame and the hash of what had been drawn before it, so a
  // frame that draws the same (a paused game behind a popup) copies it instead of blurring again.
  std::vector<uint32_t> blurCache;
  uint64_t blurKey = 0;
  // One-shot request: Present fills capture for it and clears it again.
  bool captureNext = false;
};
DisplayState& D() {
  static DisplayState d;
  return d;
}

// The id is the handle for removal; seq grows with each pass added, so passes of equal order run
// in the order they were added.
struct OverlayPass {
  int id, order;
  long long seq;
  std::function<void()> draw;
};
std::vector<OverlayPass>& Passes() {
  static std::vector<OverlayPass> p;
  return p;
}

// With blurOrder at INT_MAX the blur comes after every pass of a lower order, so the whole picture
// is blurred but for the flash.
struct Effects {
  Color flash = Color::clear();
  double flashStart = 0;
  float flashSeconds = 0;
  float blur = 0;
  int blurOrder = INT_MAX;
};
Effects& FX() {
  static Effects e;
  return e;
}

// Takes the window's current output size into the shared state. A size reported as zero keeps the
// last good one, and a headless frame keeps the size it was opened with. The dpi is output pixels
// per window point: an output 900 wide in a window 450 wide gives 2.
void RefreshSize() {
  auto& s = render::S();
  if (!s.renderer || s.headless) return;
  int w = 0, h = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(s.renderer, &w, &h);
  SDL_GetWindowSize(Window::handle(), &ww, &wh);
  if (w > 0 && h > 0) {
    s.width = w;
    s.height = h;
  }
  s.dpi = ww > 0 ? static_cast<float>(s.width) / ww : 1.f;
}

void FreeFrameTarget() {
  auto& s = render::S();
  auto& d = D();
  // A texture can only be destroyed while its renderer lives; without one the pointer is just
  // forgotten.
  if (d.frameTexture && s.renderer) SDL_DestroyTexture(d.frameTexture);
  d.frameTexture = nullptr;
  d.frameW = d.frameH = 0;
  // render::soft was bound to this surface's pixels, so it lets go of them before they are freed.
  render::soft::Unbind();
  if (s.surface) SDL_FreeSurface(s.surface);
  s.surface = nullptr;
}

// Window: the frame buffer and its streaming texture at the output's size (the drawable, which
// is larger than the window on high-DPI screens), made again whenever that size changes.
bool EnsureFrameTarget() {
  auto& s = render::S();
  auto& d = D();
  if (s.headless || !s.renderer) return false;
  if (d.frameTexture && s.surface && d.frameW == s.width && d.frameH == s.height) return true;
  // Without this a refused size would be tried, and the alert logged, on every frame.
  if (d.refusedW == s.width && d.refusedH == s.height) return false;
  FreeFrameTarget();
  s.surface = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s.surface)
    d.frameTexture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
  // Also reached when the surface failed, because FreeFrameTarget left the texture null and no new
  // one was made.
  if (!d.frameTexture) {
    Log::Alert("display: cannot make the " + std::to_string(s.width) + "x" + std::to_string(s.height) +
               " frame buffer and texture (" + SDL_GetError() +
               "); the window draws through the renderer, which may differ from screenshots");
    FreeFrameTarget();
    d.refusedW = s.width;
    d.refusedH = s.height;
    return false;
  }
  // A success forgets the refused size, so coming back to that size later tries it once more.
  d.refusedW = d.refusedH = 0;
  SDL_SetTextureBlendMode(d.frameTexture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(d.frameTexture, SDL_ScaleModeNearest);  // 1:1 anyway
  // The pitch is in bytes and Bind takes it in 32-bit words, hence the division by 4.
  render::soft::Bind(static_cast<uint32_t*>(s.surface->pixels), s.surface->pitch / 4, s.width, s.height);
  d.frameW = s.width;
  d.frameH = s.height;
  // An empty cache fails the size test in BlurCpu, so the next blur is computed for the new
  // buffer.
  d.blurCache.clear();
  return true;
}

void FreeBlurTexture() {
  if (D().blurTexture && render::S().renderer) SDL_DestroyTexture(D().blurTexture);
  D().blurTexture = nullptr;
  D().blurW = D().blurH = 0;
}

// Reads the current back buffer as ARGB8888 words.
bool ReadBack(std::vector<uint32_t>& argb) {
  auto& s = render::S();
  if (!s.renderer) return false;
  // Draws still waiting in render::soft must reach the pixels before they are read; the SDL flush
  // after it does the same for the renderer's own queue.
  if (s.cpu) render::soft::Flush();
  SDL_RenderFlush(s.renderer);
  argb.resize(static_cast<size_t>(s.width) * s.height);
  if (s.headless) {
    SDL_LockSurface(s.surface);
    // Copied row by row, since the surface's pitch may be wider than the image while argb is
    // packed tightly.
    for (int y = 0; y < s.height; ++y)
      std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.surface->pixels) +
                                                    static_cast<size_t>(y) * s.surface->pitch),
                  s.width, argb.data() + static_cast<size_t>(y) * s.width);
    SDL_UnlockSurface(s.surface);
    return true;
  }
  return SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), s.width * 4) == 0;
}

// Reorders the channels into bytes: the word 0xFF112233 becomes 0x11, 0x22, 0x33, 255.
void ToRgba(const std::vector<uint32_t>& argb, std::vector<uint8_t>& rgba) {
  rgba.resize(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    uint32_t p = argb[i];
    rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = 255;  // frames are opaque
  }
}

// Clears the frame and draws the active scene's world renderers from the lowest sortingOrder up.
// The clear comes before the early return, so a frame without a camera or scene is still a clean
// background (black without a camera) and not the last picture.
void DrawWorld() {
  auto& s = render::S();
  Camera* cam = Camera::main();
  Color bg = cam ? cam->clearColor() : Color::black();
  if (s.cpu) {
    render::soft::BeginFrame(0xFF000000u | (uint32_t(render::ToByte(bg.r)) << 16) |
                             (uint32_t(render::ToByte(bg.g)) << 8) | render::ToByte(bg.b));
  } else {
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.renderer, render::ToByte(bg.r), render::ToByte(bg.g), render::ToByte(bg.b), 255);
    SDL_RenderClear(s.renderer);
  }
  Scene* scene = Scene::Active();
  if (!cam || !scene) return;
  // Static so that its storage is reused from frame to frame; it is emptied first, so no pointer
  // from an earlier frame is used.
  static std::vector<WorldRenderer*> list;
  list.clear();
  for (Component* c : scene->components())
    if (c && c->isActiveAndEnabled())
      if (auto* r = FastCast<WorldRenderer>(c); r && !r->DrawnByUI()) list.push_back(r);
  // The sort is stable, so renderers of equal sortingOrder keep the order of the scene's component
  // list and do not flicker over each other.
  std::stable_sort(list.begin(), list.end(),
                   [](const WorldRenderer* a, const WorldRenderer* b) { return a->sortingOrder < b->sortingOrder; });
  WorldView view;
  view.worldToScreen = cam->WorldToScreenMatrix();
  view.screenWidth = s.width;
  view.screenHeight = s.height;
  view.pixelsPerUnit = 1.f / cam->unitsPerPixel();
  for (WorldRenderer* r : list) {
    // Caught per renderer, so one that throws loses its own picture but the rest of the world is
    // still drawn.
    try {
      r->Draw(view);
    } catch (const std::exception& e) {
      Log::Error(std::string("render: a renderer failed: ") + e.what());
    }
  }
}

// An exception from a pass ends that pass only. The clip check comes after the catch, so a pass
// that threw between a push and its pop is cleaned up as well.
void RunPass(const OverlayPass& p) {
  try {
    p.draw();
  } catch (const std::exception& e) {
    Log::Error(std::string("render: an overlay pass failed: ") + e.what());
  }
  // A pass that forgot a PopClip must not clip the next one.
  if (!render::S().clips.empty()) {
    Log::Error("render: an overlay pass left a clip pushed");
    render::S().clips.clear();
    render::ApplyClip();
  }
}

void DrawFlash() {
  auto& fx = FX();
  Color c = ScreenEffects::currentFlash();
  if (c.a <= 0) {
    // A faded flash is switched off here, so later calls to currentFlash return before doing any
    // arithmetic.
    fx.flashSeconds = 0;
    return;
  }
  auto& s = render::S();
  Vector2 q[4] = {{0, 0}, {float(s.width), 0}, {float(s.width), float(s.height)}, {0, float(s.height)}};
  Color cs[4] = {c, c, c, c};
  render::FillQuad(q, cs);
}

// Shows the frame: headless it is already in the surface; a window gets the frame buffer
// through the streaming texture, stretched over the whole output (1:1, both are the output's
// size). A screenshot asked for reads the renderer's output back here, after that copy: the
// very pixels the present puts in the window.
void Present() {
  auto& s = render::S();
  auto& d = D();
  // The clock covers the upload, the copy, a requested read-back and the present, so a screenshot
  // shows up in the reported maximum.
  const auto start = std::chrono::steady_clock::now();
  if (!s.headless && d.frameTexture && s.surface) {
    SDL_UpdateTexture(d.frameTexture, nullptr, s.surface->pixels, s.surface->pitch);
    // A clip left over from drawing would cut the copy, which has to cover the whole output.
    SDL_RenderSetClipRect(s.renderer, nullptr);
    SDL_RenderCopy(s.renderer, d.frameTexture, nullptr, nullptr);
  }
  if (d.captureNext) {
    std::vector<uint32_t> argb;
    // Emptied before the attempt: if the read-back fails, capture stays empty, and that is how
    // ReadPixels learns of the failure.
    d.capture.clear();
    if (ReadBack(argb)) ToRgba(argb, d.capture);
    d.captureNext = false;
  }
  SDL_RenderPresent(s.renderer);
  if (!s.headless) {
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    d.presentSeconds += took;
    d.presentMax = std::max(d.presentMax, took);
    ++d.presents;
  }
}

// One frame from start to end: size, frame target, world, overlay passes with the blur among them,
// flash, present. Both the blur and the flash work on what is already drawn, so moving either step
// changes what it covers.
void RenderFrameImpl() {
  auto& s = render::S();
  if (!s.open || !s.renderer) return;
  // The size must be fresh before EnsureFrameTarget, which compares the buffer with it. That call
  // also decides anew each frame whether render::soft or the renderer draws.
  RefreshSize();
  if (!s.headless) s.cpu = EnsureFrameTarget();
  s.drawing = true;
  s.clips.clear();
  render::ApplyClip();
  DrawWorld();
  // Overlay passes may add or remove passes while running: walk a sorted snapshot.
  auto passes = Passes();
  // Because the list is a copy, a pass removed during this frame still runs in it, and one added
  // waits for the next frame.
  std::stable_sort(passes.begin(), passes.end(), [](const OverlayPass& a, const OverlayPass& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  // No blur wanted counts as already done, which lets one flag serve the loop and the check after
  // it.
  bool blurred = FX().blur <= 0;
  for (auto& p : passes) {
    // The blur runs once, just before the first pass at or above blurOrder. With blurOrder 100 and
    // passes at 0, 50, 100 and 200, the world and the first two are blurred and the last two stay
    // sharp.
    if (!blurred && p.order >= FX().blurOrder) {
      render::BlurNow();
      blurred = true;
    }
    RunPass(p);
  }
  // No pass reached blurOrder, so everything drawn so far is blurred now.
  if (!blurred) render::BlurNow();
  DrawFlash();
  // Present uploads the surface as it stands, so the recorded draws have to be in it by then.
  if (s.cpu) render::soft::Flush();
  s.drawing = false;
  Present();
  ++s.frameIndex;
  render::TextEndFrame();
}

// The common end of both ways to open. The renderer, size and headless flag must be set before it:
// it logs the size, and AttachToEngine looks at the flag to decide whether the window's events are
// hooked up too.
bool FinishOpen(const char* what) {
  auto& s = render::S();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(s.renderer, &info);
  s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  s.open = true;
  s.frameIndex = 0;
  Log::Info(std::string("display: ") + what + " " + std::to_string(s.width) + "x" + std::to_string(s.height) +
            " (" + (info.name ? info.name : "?") + ")");
  Display::AttachToEngine();
  return true;
}

}  // namespace

// ---- overlay passes ----------------------------------------------------------------------

int Renderer::AddOverlayPass(int order, std::function<void()> draw) {
  // Ids start at 1 and are not handed out again, so an old id cannot remove a newer pass.
  static int nextId = 1;
  static long long seq = 0;
  Passes().push_back({nextId, order, seq++, std::move(draw)});
  return nextId++;
}

void Renderer::RemoveOverlayPass(int id) {
  auto& p = Passes();
  // An id that is not in the list removes nothing.
  p.erase(std::remove_if(p.begin(), p.end(), [id](const OverlayPass& o) { return o.id == id; }), p.end());
}

// ---- screen effects ----------------------------------------------------------------------

void ScreenEffects::Flash(Color c, float seconds) {
  FX().flash = c;
  FX().flashStart = Time::realtimeSinceStartup;
  FX().flashSeconds = std::max(0.f, seconds);
}

Color ScreenEffects::currentFlash() {
  auto& fx = FX();
  if (fx.flashSeconds <= 0) return Color::clear();
  float t = static_cast<float>((Time::realtimeSinceStartup - fx.flashStart) / fx.flashSeconds);
  if (t >= 1) return Color::clear();
  Color c = fx.flash;
  c.a *= 1 - Mathf::Clamp01(t);
  return c;
}

bool ScreenEffects::flashing() { return currentFlash().a > 0; }

void ScreenEffects::SetBlur(float amount, int beforeOverlayOrder) {
  FX().blur = Mathf::Clamp01(amount);
  FX().blurOrder = beforeOverlayOrder;
}
float ScreenEffects::blurAmount() { return FX().blur; }
int ScreenEffects::blurOverlayOrder() { return FX().blurOrder; }
// Ends the flash and the blur and puts the blur order back to INT_MAX; overlay passes are not
// touched.
void ScreenEffects::Reset() { FX() = Effects{}; }

namespace render {

namespace {

// The headless blur, in integers on the surface: 4x4 averages, two box passes each way on that
// quarter-size image, and a bilinear enlargement back. A frame whose draws hash the same as the
// last blurred one's takes the cached result.
void BlurCpu(float amount) {
  auto& s = S();
  auto& d = D();
  const int W = s.width, H = s.height;
  // The strength and the size go into the draw hash too, so the same draws at another blur amount
  // or frame size do not match the cached picture.
  const float keyParts[3] = {amount, static_cast<float>(W), static_cast<float>(H)};
  soft::HashMix(keyParts, sizeof keyParts);
  const uint64_t key = soft::T().hash;
  const size_t pitch = static_cast<size_t>(s.surface->pitch / 4);
  uint32_t* frame = static_cast<uint32_t*>(s.surface->pixels);
  const size_t total = static_cast<size_t>(W) * H;
  // The size test also turns away a cache that was cleared while its old key stayed behind.
  if (d.blurKey == key && d.blurCache.size() == total) {
    // Everything recorded so far would only be blurred into what is cached: drop it unseen.
    soft::Discard();
    for (int y = 0; y < H; ++y)
      std::copy_n(d.blurCache.data() + static_cast<size_t>(y) * W, W, frame + y * pitch);
    return;
  }
  // Nothing usable is cached, so the recorded draws are carried out now and the pixels below are
  // the finished picture.
  soft::Flush();
  const int k = 4;
  // The division drops a remainder: 750x1334 becomes 187x333. At least one small pixel is kept,
  // and for frames under 4 pixels wide or high the clamped reads below repeat the last column or
  // row.
  const int sw = std::max(1, W / k), sh = std::max(1, H / k);
  // Channel sums of 16 pixels (0..4080), three per small pixel.
  std::vector<uint32_t> small(static_cast<size_t>(sw) * sh * 3, 0), tmp(small.size());
  for (int y = 0; y < sh; ++y) {
    uint32_t* o = &small[static_cast<size_t>(y) * sw * 3];
    for (int j = 0; j < k; ++j) {
      const uint32_t* row = frame + static_cast<size_t>(std::min(H - 1, y * k + j)) * pitch;
      for (int x = 0; x < sw; ++x) {
        uint32_t r = 0, g = 0, b = 0;
        for (int i = 0; i < k; ++i) {
          uint32_t p = row[std::min(W - 1, x * k + i)];
          r += (p >> 16) & 255;
          g += (p >> 8) & 255;
          b += p & 255;
        }
        // The sums are not divided by 16 here; the four extra bits keep the box passes from losing
        // precision.
        o[x * 3] += r;
        o[x * 3 + 1] += g;
        o[x * 3 + 2] += b;
      }
    }
  }
  // Separable running-sum box blur, two passes for a softer (tent-like) falloff; edges clamp.
  const int radius = std::max(1, static_cast<int>(std::lround(amount * 6)));
  // One over the window width in 16-bit fixed point, 5041 for a window of 13. The largest product,
  // 4080 * 13 * 5041, is about 267 million and fits in 32 bits.
  const uint32_t inv = (1u << 16) / static_cast<uint32_t>(2 * radius + 1);
  // Blurs each line on its own with a sliding sum, so the cost per pixel does not grow with the
  // radius. The same code serves rows and columns: base is where a line starts and step is the
  // distance between neighbours, both counted in channel values.
  auto boxPass = [&](const std::vector<uint32_t>& in, std::vector<uint32_t>& out, bool horizontal) {
    const int n = horizontal ? sw : sh, lines = horizontal ? sh : sw;
    const size_t step = horizontal ? 3 : static_cast<size_t>(sw) * 3;
    for (int l = 0; l < lines; ++l) {
      const size_t base = horizontal ? static_cast<size_t>(l) * sw * 3 : static_cast<size_t>(l) * 3;
      auto at = [&](int i) { return &in[base + static_cast<size_t>(std::clamp(i, 0, n - 1)) * step]; };
      uint32_t acc[3] = {0, 0, 0};
      // The starting sum is the full window around element 0; positions left of the line count the
      // edge pixel again.
      for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 3; ++c) acc[c] += at(i)[c];
      for (int i = 0; i < n; ++i) {
        uint32_t* o = &out[base + static_cast<size_t>(i) * step];
        const uint32_t* add = at(i + radius + 1);
        const uint32_t* sub = at(i - radius);
        for (int c = 0; c < 3; ++c) {
          o[c] = (acc[c] * inv + (1u << 15)) >> 16;
          // Moves the window one on, after the output is written. The unsigned difference may wrap
          // when sub is larger, but the addition wraps back to the right sum.
          acc[c] += add[c] - sub[c];
        }
      }
    }
  };
  // Each round goes from small to tmp and back, so the result ends in small. The input and output
  // must differ, as the sliding sum still reads elements behind the one being written.
  for (int pass = 0; pass < 2; ++pass) {
    boxPass(small, tmp, true);
    boxPass(tmp, small, false);
  }
  // Bilinear enlargement on packed pixels (two channels per multiply): a column table, and per
  // row the two small rows mixed first.
  std::vector<uint32_t> packed(static_cast<size_t>(sw) * sh);
  for (size_t i = 0; i < packed.size(); ++i) {
    // Adding 8 before the shift rounds the division by 16: a full sum of 4080 gives exactly 255.
    uint32_t r = std::min<uint32_t>(255, (small[i * 3] + 8) >> 4), g = std::min<uint32_t>(255, (small[i * 3 + 1] + 8) >> 4),
             b = std::min<uint32_t>(255, (small[i * 3 + 2] + 8) >> 4);
    packed[i] = (r << 16) | (g << 8) | b;
  }
  // Red and blue share one multiply because 8 empty bits lie between them to take the product. A
  // weight of 256 returns b exactly, which a scale ending at 255 would not.
  auto lerp = [](uint32_t a, uint32_t b, uint32_t f) {  // f 0..256
    uint32_t nf = 256 - f;
    uint32_t rb = (((a & 0xFF00FFu) * nf + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    uint32_t g = (((a & 0xFF00u) * nf + (b & 0xFF00u) * f) >> 8) & 0xFF00u;
    return rb | g;
  };
  struct Col {
    int x0, x1;
    uint32_t t;
  };
  std::vector<Col> cols(static_cast<size_t>(W));
  for (int x = 0; x < W; ++x) {
    // Lines up pixel centres of the two sizes: for x = 5, 5.5 / 4 - 0.5 = 0.875, so small columns
    // 0 and 1 are mixed with weight 224. The first pixels come out negative and are held at 0.
    float fx = std::max(0.f, (x + 0.5f) / k - 0.5f);
    int x0 = std::min(sw - 1, static_cast<int>(fx));
    // Columns left over by the division can lie more than one step past the last small column, so
    // the weight is capped at 256; both neighbours are the same column there.
    cols[static_cast<size_t>(x)] = {x0, std::min(sw - 1, x0 + 1),
                                    std::min<uint32_t>(256, static_cast<uint32_t>(std::lround((fx - x0) * 256)))};
  }
  std::vector<uint32_t> mid(static_cast<size_t>(sw));
  d.blurCache.resize(total);
  for (int y = 0; y < H; ++y) {
    float fy = std::max(0.f, (y + 0.5f) / k - 0.5f);
    int y0 = std::min(sh - 1, static_cast<int>(fy)), y1 = std::min(sh - 1, y0 + 1);
    uint32_t ty = std::min<uint32_t>(256, static_cast<uint32_t>(std::lround((fy - y0) * 256)));
    const uint32_t* a = &packed[static_cast<size_t>(y0) * sw];
    const uint32_t* b = &packed[static_cast<size_t>(y1) * sw];
    // Mixing the two small rows once per output row leaves a single mix per pixel in the loop
    // below.
    for (int i = 0; i < sw; ++i) mid[static_cast<size_t>(i)] = lerp(a[i], b[i], ty);
    uint32_t* out = d.blurCache.data() + static_cast<size_t>(y) * W;
    for (int x = 0; x < W; ++x) {
      const Col& c = cols[static_cast<size_t>(x)];
      out[x] = 0xFF000000u | lerp(mid[static_cast<size_t>(c.x0)], mid[static_cast<size_t>(c.x1)], c.t);
    }
    // The row is built in the cache and copied to the frame, so both hold the same pixels for the
    // next matching frame.
    std::copy_n(out, W, frame + y * pitch);
  }
  // Stored only once the cache holds the picture that belongs to the key.
  d.blurKey = key;
}

}  // namespace

// Box blur on a quarter-size copy, scaled back up with bilinear filtering: cheap and smooth.
void BlurNow() {
  auto& s = S();
  float amount = FX().blur;
  if (amount <= 0 || !s.renderer) return;
  // With render::soft drawing, the integer version works on the surface itself. The float version
  // below is for frames the renderer draws, which first have to be read back.
  if (s.cpu) {
    BlurCpu(amount);
    return;
  }
  std::vector<uint32_t> src;
  // If the read-back fails the frame stays as it is, without blur.
  if (!ReadBack(src)) return;
  const int k = 4;
  const int sw = std::max(1, s.width / k), sh = std::max(1, s.height / k);
  std::vector<float> small(static_cast<size_t>(sw) * sh * 3), tmp(small.size());
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) {
      float r = 0, g = 0, b = 0;
      for (int j = 0; j < k; ++j) {
        const uint32_t* row = src.data() + static_cast<size_t>(std::min(s.height - 1, y * k + j)) * s.width;
        for (int i = 0; i < k; ++i) {
          uint32_t p = row[std::min(s.width - 1, x * k + i)];
          r += (p >> 16) & 255;
          g += (p >> 8) & 255;
          b += p & 255;
        }
      }
      // Unlike the integer version this one stores real averages, 0 to 255 per channel.
      float* o = &small[(static_cast<size_t>(y) * sw + x) * 3];
      o[0] = r / (k * k);
      o[1] = g / (k * k);
      o[2] = b / (k * k);
    }
  }
  // Separable running-sum box blur, two passes for a softer (tent-like) falloff.
  const int radius = std::max(1, static_cast<int>(std::lround(amount * 6)));
  auto boxPass = [&](std::vector<float>& in, std::vector<float>& out, bool horizontal) {
    const int n = horizontal ? sw : sh, lines = horizontal ? sh : sw;
    const float inv = 1.f / (2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) -> float* {
        i = Mathf::Clamp(i, 0, n - 1);
        size_t idx = horizontal ? static_cast<size_t>(l) * sw + i : static_cast<size_t>(i) * sw + l;
        return &in[idx * 3];
      };
      float acc[3] = {0, 0, 0};
      for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 3; ++c) acc[c] += at(i)[c];
      for (int i = 0; i < n; ++i) {
        size_t idx = horizontal ? static_cast<size_t>(l) * sw + i : static_cast<size_t>(i) * sw + l;
        for (int c = 0; c < 3; ++c) out[idx * 3 + c] = acc[c] * inv;
        // The output has to be written before this: the sum must be centred on i when it is
        // stored, and on i + 1 afterwards.
        for (int c = 0; c < 3; ++c) acc[c] += at(i + radius + 1)[c] - at(i - radius)[c];
      }
    }
  };
  for (int pass = 0; pass < 2; ++pass) {
    boxPass(small, tmp, true);
    boxPass(tmp, small, false);
  }
  // Bilinear upscale into the frame.
  std::vector<uint32_t>& dst = src;
  // The result goes into the buffer the frame was read into; the small image now holds all that is
  // still needed of it.
  for (int y = 0; y < s.height; ++y) {
    float fy = std::max(0.f, (y + 0.5f) / k - 0.5f);
    int y0 = std::min(sh - 1, static_cast<int>(fy)), y1 = std::min(sh - 1, y0 + 1);
    float ty = fy - y0;
    for (int x = 0; x < s.width; ++x) {
      float fx = std::max(0.f, (x + 0.5f) / k - 0.5f);
      int x0 = std::min(sw - 1, static_cast<int>(fx)), x1 = std::min(sw - 1, x0 + 1);
      float tx = fx - x0;
      const float* a = &small[(static_cast<size_t>(y0) * sw + x0) * 3];
      const float* b = &small[(static_cast<size_t>(y0) * sw + x1) * 3];
      const float* c = &small[(static_cast<size_t>(y1) * sw + x0) * 3];
      const float* d = &small[(static_cast<size_t>(y1) * sw + x1) * 3];
      uint32_t px = 0xFF000000u;
      for (int ch = 0; ch < 3; ++ch) {
        float top = a[ch] + (b[ch] - a[ch]) * tx, bot = c[ch] + (d[ch] - c[ch]) * tx;
        uint32_t v = static_cast<uint32_t>(std::clamp(top + (bot - top) * ty, 0.f, 255.f) + 0.5f);
        // Channels 0, 1 and 2 are shifted by 16, 8 and 0 bits, giving red, green and blue of an
        // ARGB word.
        px |= v << (16 - 8 * ch);
      }
      dst[static_cast<size_t>(y) * s.width + x] = px;
    }
  }
  if (s.headless) {
    SDL_LockSurface(s.surface);
    for (int y = 0; y < s.height; ++y)
      std::copy_n(dst.data() + static_cast<size_t>(y) * s.width, s.width,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.surface->pixels) +
                                              static_cast<size_t>(y) * s.surface->pitch));
    SDL_UnlockSurface(s.surface);
    return;
  }
  auto& d = D();
  // The texture is kept from frame to frame and made again only for a new size, or when an earlier
  // attempt left none.
  if (!d.blurTexture || d.blurW != s.width || d.blurH != s.height) {
    FreeBlurTexture();
    d.blurTexture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
    d.blurW = s.width;
    d.blurH = s.height;
  }
  if (!d.blurTexture) return;
  SDL_UpdateTexture(d.blurTexture, nullptr, dst.data(), s.width * 4);
  // The blurred picture replaces the frame, so it is copied without blending and with the clip
  // lifted; ApplyClip then brings the drawing clip back.
  SDL_SetTextureBlendMode(d.blurTexture, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(s.renderer, nullptr);
  SDL_RenderCopy(s.renderer, d.blurTexture, nullptr, nullptr);
  ApplyClip();
}

}  // namespace render

// ---- the display -------------------------------------------------------------------------

bool Display::OpenWindow(int w, int h, const char* title) {
  // Whatever was open is closed first, so there is one display at a time and the shared state
  // starts from its defaults.
  Close();
  auto& s = render::S();
  // The hints must be set before the renderer and textures are created, because SDL reads them at
  // that moment.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  w = w > 0 ? w : 450;
  h = h > 0 ? h : 800;
  // The pump maps window points to the renderer's output, read afresh as the size changes.
  SDL_Window* window = Window::Open(w, h, title, [] {
    RefreshSize();
    const auto& st = render::S();
    return WindowPixels{st.width, st.height, st.dpi};
  });
  if (!window) {
    Close();
    return false;
  }
  s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  // No accelerated renderer is not an error yet: the software one is tried, and only if both fail
  // is the window closed again.
  if (!s.renderer) {
    Log::Info(std::string("display: no accelerated renderer (") + SDL_GetError() + "), using the software one");
    s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!s.renderer) {
    Log::Alert(std::string("display: cannot create a renderer: ") + SDL_GetError());
    Close();
    return false;
  }
  s.headless = false;
  // The requested size stands in until RefreshSize reads the real output size, and stays if SDL
  // reports none.
  s.width = w;
  s.height = h;
  RefreshSize();
  // Frames are drawn by render::soft, as headless, and presented through a streaming texture.
  // Should that texture be refused, the renderer draws them itself (logged; a lesser picture).
  s.cpu = EnsureFrameTarget();
  return FinishOpen("window");
}

// Opens a frame in memory with no window, 750x1334 unless a positive size is given. Closing comes
// before the size check, so a refused size also leaves nothing open.
bool Display::OpenHeadless(int w, int h) {
  Close();
  auto& s = render::S();
  w = w > 0 ? w : 750;
  h = h > 0 ? h : 1334;
  if (w > 16384 || h > 16384) {
    Log::Error("display: headless size " + std::to_string(w) + "x" + std::to_string(h) + " is too large");
    return false;
  }
  s.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s.surface) {
    Log::Alert(std::string("display: cannot make an offscreen surface: ") + SDL_GetError());
    return false;
  }
  // The renderer and render::soft share this one surface, so either one's drawing ends up in the
  // pixels ReadPixels returns.
  s.renderer = SDL_CreateSoftwareRenderer(s.surface);
  if (!s.renderer) {
    Log::Alert(std::string("display: cannot create the software renderer: ") + SDL_GetError());
    Close();
    return false;
  }
  // Frames are drawn into the surface by render::soft; the renderer stays for what asks for one.
  s.cpu = true;
  render::soft::Bind(static_cast<uint32_t*>(s.surface->pixels), s.surface->pitch / 4, w, h);
  s.headless = true;
  s.width = w;
  s.height = h;
  s.dpi = 1;
  return FinishOpen("headless");
}

// A window is only asked for its new size; RefreshSize picks up what it really became, and the
// frame target follows on the next frame. A headless frame is swapped for a new one before this
// returns.
bool Display::Resize(int w, int h) {
  auto& s = render::S();
  if (!s.open || !s.renderer) {
    Log::Error("display: nothing is open to resize");
    return false;
  }
  if (w < 16 || h < 16 || w > 16384 || h > 16384) {
    Log::Error("display: cannot resize to " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  if (!s.headless) {
    SDL_SetWindowSize(Window::handle(), w, h);
    return true;
  }
  // The new surface and renderer are made before the old ones are touched, so a failure leaves the
  // display open at its old size.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    Log::Error(std::string("display: cannot make a ") + std::to_string(w) + "x" + std::to_string(h) +
               " offscreen frame: " + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  // The blur texture belongs to the renderer about to go, and render::soft still points into the
  // old surface, so both are let go first.
  FreeBlurTexture();
  D().blurCache.clear();
  render::soft::Unbind();
  SDL_DestroyRenderer(s.renderer);  // its textures go with it
  // Goes up whenever a renderer is destroyed, here and in Close, so a texture made under an older
  // number can be told to be gone.
  ++s.generation;
  SDL_FreeSurface(s.surface);
  s.surface = surface;
  s.renderer = renderer;
  render::soft::Bind(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, w, h);
  s.width = w;
  s.height = h;
  return true;
}

// Undoes either way of opening and may be called with nothing open, as both ways of opening do
// first. The engine hook goes before anything is freed, so no frame can start on a half-closed
// display, and text and textures are released while the renderer still exists.
void Display::Close() {
  auto& s = render::S();
  auto& d = D();
  DetachFromEngine();
  render::TextShutdown();
  FreeBlurTexture();
  // Only window presents are counted, so a headless run logs nothing here. 300 presents taking 0.6
  // seconds in all are reported as 2.000 ms on average.
  if (d.presents > 0) {
    char line[160];
    std::snprintf(line, sizeof line, "display: presenting took %.3f ms a frame on average (%.3f ms at most) over %lld frames",
                  d.presentSeconds * 1e3 / static_cast<double>(d.presents), d.presentMax * 1e3, d.presents);
    Log::Info(line);
  }
  d.presentSeconds = d.presentMax = 0;
  d.presents = 0;
  FreeFrameTarget();
  // The next window may use another renderer, so a size refused before gets a new try.
  d.refusedW = d.refusedH = 0;
  render::soft::Unbind();
  s.cpu = false;
  D().blurCache.clear();
  // Clearing alone would keep the memory of a full frame allocated.
  D().blurCache.shrink_to_fit();
  if (s.renderer) {
    SDL_DestroyRenderer(s.renderer);  // frees every texture made with it
    ++s.generation;
  }
  s.renderer = nullptr;
  if (s.surface) SDL_FreeSurface(s.surface);
  s.surface = nullptr;
  Window::Close();
  d.capture.clear();
  s.open = false;
  s.headless = false;
  s.drawing = false;
  s.clips.clear();
  s.width = s.height = 0;
  s.dpi = 1;
}

bool Display::isOpen() { return render::S().open; }
// False also when nothing is open, so it cannot be read as meaning there is a window.
bool Display::headless() { return render::S().open && render::S().headless; }

void Display::AttachToEngine() {
  // Detaching first means that attaching twice still leaves a single render hook, and no frame is
  // drawn twice.
  DetachFromEngine();
  if (!render::S().headless) Window::AttachToEngine();
  D().renderHook = Engine::Instance().AddHook(EnginePhase::Render, [] { Display::RenderFrame(); });
}

void Display::DetachFromEngine() {
  auto& d = D();
  Window::DetachFromEngine();
  // Removing an id that Engine::Reset already dropped is harmless.
  if (d.renderHook) Engine::Instance().RemoveHook(d.renderHook);
  d.renderHook = 0;
}

void Display::RenderFrame() { RenderFrameImpl(); }

// Fills rgba with the last frame, four bytes a pixel with the top row first, and returns false
// when nothing is open or the read-back fails. The outputs are written only on success.
bool Display::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  auto& s = render::S();
  if (!s.open || !s.renderer) return false;
  // The headless surface keeps its pixels after a present, so it can be read directly.
  if (s.headless) {
    std::vector<uint32_t> argb;
    if (!ReadBack(argb)) return false;
    ToRgba(argb, rgba);
  } else if (D().frameTexture) {
    // The back buffer is undefined after a present: present the last frame again and read the
    // renderer's output before that present.
    D().captureNext = true;
    Present();
    if (D().capture.empty()) return false;
    rgba = D().capture;
  } else {
    // The back buffer is gone after present: draw the frame again and read it before presenting.
    D().captureNext = true;
    // This runs the world and the overlay passes once more and moves frameIndex on, so asking for
    // pixels on this path is not free of side effects.
    RenderFrameImpl();
    if (D().capture.empty()) return false;
    rgba = D().capture;
  }
  // Taken after the capture, since drawing the frame again may have refreshed the size.
  w = s.width;
  h = s.height;
  return true;
}

bool Display::SaveScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    Log::Error("screenshot " + path + ": no display is open");
    return false;
  }
  // The surface borrows rgba's memory without copying it, so rgba must live until the surface is
  // freed. On a little-endian machine ABGR8888 words lie in memory as the bytes R, G, B, A, which
  // is what ToRgba writes.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!out) {
    Log::Error("screenshot " + path + ": " + SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(out, path.c_str()) == 0;
  SDL_FreeSurface(out);
  if (!ok) Log::Error("screenshot " + path + ": cannot write: " + IMG_GetError());
  return ok;
}

}  // namespace zorbly
