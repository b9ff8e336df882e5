#pragma once
// Internal to the render folder: the CPU rasteriser that draws the headless frame straight into
// the offscreen surface's ARGB8888 pixels. SDL's software renderer re-scales through temporary
// surfaces, blends geometry per pixel through generic code and interpolates colour across every
// gradient pixel; drawing here instead keeps a full 750 x 1334 frame within a few milliseconds.
//
// Coordinates are pixels with y DOWN (the surface's rows), pixel centres at +0.5. A pixel is
// covered when its centre is inside the shape, with half-open edges, so two triangles that share
// an edge never both draw the pixels on it (no doubled alpha along a quad's diagonal).
// Colours in images are premultiplied ARGB words.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Math.h"

namespace zorbly::render::soft {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> px;  // premultiplied ARGB, rows top first
  bool opaque = false;
  uint64_t serial = 0;  // new contents, new number (the frame hash names images by it)
  // Per row y: segments segs[rowSegs[y]] .. segs[rowSegs[y + 1]] in column order, each to be
  // copied (all opaque) or blended; the clear gaps between them are skipped. Short opaque
  // stretches and short gaps are folded into the blended segments around them.
  struct Seg {
    int x0, x1;
    bool opaque;
  };
  std::vector<Seg> segs;
  std::vector<int> rowSegs;
};

// Premultiplied copy of straight RGBA bytes.
void MakeImage(const uint8_t* rgba, int w, int h, Image& out);
// Sets `opaque` and a new serial after the pixels were written by hand.
void Finish(Image& img);
// `out` (w x h) shows the region (sx, sy, sw, sh) of `src`, in src pixels, filtered bilinearly;
// meant for shrinking by at most two (pick the half-size level first).
void Resample(const Image& src, float sx, float sy, float sw, float sh, int w, int h, Image& out);

// A coverage mask: text rendered white, its alpha bytes.
struct Mask {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
  uint64_t id = 0;  // names the contents for the frame hash
};

struct Target {
  uint32_t* px = nullptr;
  int pitch = 0;  // in pixels
  int width = 0, height = 0;
  int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // clip, half-open
  bool clearPending = false;               // the frame's clear is still to be done
  uint32_t clearColor = 0xFF000000u;
  uint64_t hash = 0;  // of everything drawn since BeginFrame (see Display's blur cache)
};
Target& T();

void Bind(uint32_t* pixels, int pitchPixels, int w, int h);
void Unbind();
inline bool bound() { return T().px != nullptr; }
void SetClip(int x0, int y0, int x1, int y1);  // intersected with the target
// Starts a frame cleared to `argb` (skipped when the first draw covers the target opaquely).
void BeginFrame(uint32_t argb);
// Draws are recorded and carried out by Flush, band by band down the frame, so the rows being
// drawn stay in the cache while every draw that touches them is done. Flush before reading the
// pixels (screenshots, blur) and at the end of the frame.
void Flush();
// Drops what was recorded (and the pending clear) without drawing it.
void Discard();
// Mixes draw parameters into the frame's hash.
void HashMix(const void* data, size_t bytes);

struct Vertex {
  float x, y;        // pixels, y down
  Color color;       // straight alpha
  float u = 0, v = 0;  // image pixels (texel centres at +0.5)
};

using ImageRef = std::shared_ptr<const Image>;

// A rectangle in one colour (straight alpha); axis-aligned, edges in pixels.
void FillRect(float x0, float y0, float x1, float y1, Color c);
// An axis-aligned rectangle with a colour per corner, blended bilinearly across it.
void FillGradientRect(float x0, float y0, float x1, float y1, Color topLeft, Color topRight, Color bottomLeft,
                      Color bottomRight);
// A convex polygon (3..8 corners, either winding); `img` null draws plain colour. Colours and
// texture coordinates are interpolated from the first three corners' plane, exact for
// triangles and parallelograms. Textures are sampled bilinearly with edges clamped, or the
// nearest texel when `nearest` (an image already at its on-screen size, turned).
void FillPolygon(const Vertex* v, int n, ImageRef img, bool nearest = false);
// `img` at integer position (x, y) (top-left), drawn 1:1, mirrored as asked, times `tint`.
void Blit(ImageRef img, int x, int y, bool flipX, bool flipY, Color tint);
// `img` stretched over the pixel rect (x, y, w, h), nearest texel of the region (sx, sy, sw, sh);
// used for enlarging.
void BlitScaled(ImageRef img, float sx, float sy, float sw, float sh, int x, int y, int w, int h, bool flipX,
                bool flipY, Color tint);
// A coverage mask in colour `c` with its top-left at (x, y).
void BlitMask(std::shared_ptr<const Mask> mask, int x, int y, Color c);

}  // namespace zorbly::render::soft
