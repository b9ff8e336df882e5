// The headless frame's rasteriser: spans over the surface's pixels with packed-channel blending.
#include "platform/render/SoftRaster.h"

#include "platform/render/BandWorkers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorbly::render::soft {

namespace {

// a * b / 255, rounded, for bytes.
inline uint32_t Mul8(uint32_t a, uint32_t b) {
  // Adding 128 and then folding the high byte back in divides by 255 with rounding and no
  // division. For 255 * 255, t is 65153, t >> 8 is 254, and 65407 >> 8 gives 255, so full times
  // full stays full.
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// dst * (255 - a) / 255 on all four channels at once, plus the premultiplied source.
inline uint32_t Over(uint32_t d, uint32_t s, uint32_t ia) {
  // Red and blue share one multiply, each in a 16-bit lane. The largest lane value is 255 * 255 +
  // 128 = 65153, which still fits, so nothing carries into the neighbouring channel.
  uint32_t rb = (d & 0xFF00FFu) * ia + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t ag = ((d >> 8) & 0xFF00FFu) * ia + 0x800080u;
  // Alpha and green were shifted down for the multiply. Their results already lie in the high byte
  // of each lane, which is their place in the pixel, so a mask replaces the final shift.
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  // This is a plain add with no saturation, so it relies on s being premultiplied. With each
  // channel of s at most its alpha a, the scaled destination adds at most 255 - a and the sum
  // stays within a byte.
  return s + (rb | ag);
}

inline void BlendPixel(uint32_t& d, uint32_t s) {
  uint32_t a = s >> 24;
  // The two ends skip the blend: an opaque source replaces the destination without using its old
  // value, and a source with zero alpha leaves it untouched.
  if (a == 255) d = s;
  else if (a != 0) d = Over(d, s, 255 - a);
}

// Scales premultiplied channels; factors 0..256.
struct Tint {
  // 256 stands for one, not 255, so that Apply() can divide with a shift by 8 and a full factor
  // returns the channel unchanged.
  uint32_t r = 256, g = 256, b = 256, a = 256;
  bool identity = true;
};
Tint MakeTint(Color c) {
  auto k = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 256.f)); };
  Tint t;
  float a = std::clamp(c.a, 0.f, 1.f);
  // The colour factors carry the alpha as well, because the pixels they scale are premultiplied.
  // White at alpha 0.5 gives 128 for all four factors, which fades the image without changing its
  // hue.
  t.a = k(a);
  t.r = k(c.r * a);
  t.g = k(c.g * a);
  t.b = k(c.b * a);
  // Only opaque white counts as identity. The row loops use the flag to skip the multiply and, in
  // the blits, to copy opaque segments directly.
  t.identity = t.a == 256 && t.r == 256 && t.g == 256 && t.b == 256;
  return t;
}
inline uint32_t Apply(uint32_t s, const Tint& t) {
  // 128 rounds the result: 255 with factor 256 gives 65408 >> 8 = 255, and 255 with factor 128
  // gives 32768 >> 8 = 128.
  uint32_t a = ((s >> 24) * t.a + 128) >> 8;
  uint32_t r = (((s >> 16) & 255) * t.r + 128) >> 8;
  uint32_t g = (((s >> 8) & 255) * t.g + 128) >> 8;
  uint32_t b = ((s & 255) * t.b + 128) >> 8;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight colour to a premultiplied word.
uint32_t Premul(Color c) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  uint32_t a = byte(c.a);
  // Alpha is turned into a byte first and the colour bytes are multiplied by that byte, so no
  // channel can exceed the stored alpha. Red 1, green 0.5, blue 0 at alpha 0.5 becomes 0x80804000.
  return (a << 24) | (Mul8(byte(c.r), a) << 16) | (Mul8(byte(c.g), a) << 8) | Mul8(byte(c.b), a);
}

inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {  // f 0..256
  // The weights add up to 256, so a lane reaches at most 255 * 256 = 65280 and two channels can
  // share a multiply. f = 0 returns a exactly and f = 256 returns b exactly; values between are
  // truncated.
  uint32_t nf = 256 - f;
  uint32_t rb = (((a & 0xFF00FFu) * nf + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  uint32_t ag = ((((a >> 8) & 0xFF00FFu) * nf + ((b >> 8) & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}

// Bilinear sample; u, v in 16.16 texel space already shifted by half a texel.
inline uint32_t Sample(const Image& img, int32_t u, int32_t v) {
  // The shift rounds down for negative positions too. A u of -0.25 texel is -16384, which gives x
  // = -1 and a fraction of 192 out of 256.
  int x = u >> 16, y = v >> 16;
  uint32_t fx = (static_cast<uint32_t>(u) >> 8) & 255u, fy = (static_cast<uint32_t>(v) >> 8) & 255u;
  // Casting to unsigned turns a negative index into a huge one, so one comparison checks both
  // ends. The last column and row are left out because the mix also reads x + 1 and y + 1; an
  // image one texel wide or high thus takes the clamped path.
  if (static_cast<unsigned>(x) < static_cast<unsigned>(img.width - 1) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(img.height - 1)) {
    const uint32_t* r0 = img.px.data() + static_cast<size_t>(y) * img.width + x;
    const uint32_t* r1 = r0 + img.width;
    if ((r0[0] | r0[1] | r1[0] | r1[1]) == 0) return 0;  // clear padding: nothing to mix
    return Lerp(Lerp(r0[0], r0[1], fx), Lerp(r1[0], r1[1], fx), fy);
  }
  // Near the border both neighbours are clamped into the image, so the edge texel repeats
  // outwards. With x = -1 both x0 and x1 become 0 and the fraction no longer matters.
  int x0 = std::clamp(x, 0, img.width - 1), x1 = std::clamp(x + 1, 0, img.width - 1);
  int y0 = std::clamp(y, 0, img.height - 1), y1 = std::clamp(y + 1, 0, img.height - 1);
  const uint32_t* r0 = img.px.data() + static_cast<size_t>(y0) * img.width;
  const uint32_t* r1 = img.px.data() + static_cast<size_t>(y1) * img.width;
  uint32_t top = Lerp(r0[x0], r0[x1], fx), bottom = Lerp(r1[x0], r1[x1], fx);
  return Lerp(top, bottom, fy);
}

// Sample() times a tint in one go; SSE2 for the inside of the image.
inline uint32_t SampleTinted(const Image& img, int32_t u, int32_t v, const Tint& t) {
#if defined(__SSE2__)
  int x = u >> 16, y = v >> 16;
  if (static_cast<unsigned>(x) < static_cast<unsigned>(img.width - 1) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(img.height - 1)) {
    const uint32_t* r0 = img.px.data() + static_cast<size_t>(y) * img.width + x;
    const uint32_t* r1 = r0 + img.width;
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0));
    __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1));
    // Each load fills only the low eight bytes and zeroes the rest, so a full mask means that all
    // four texels are clear and there is nothing to mix.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(top, bottom), zero)) == 0xFFFF) return 0;
    const int fx = static_cast<int>((static_cast<uint32_t>(u) >> 8) & 255u);
    const int fy = static_cast<int>((static_cast<uint32_t>(v) >> 8) & 255u);
    top = _mm_unpacklo_epi8(top, zero);
    bottom = _mm_unpacklo_epi8(bottom, zero);
    // The two rows are mixed first, for the left and right texel together, whereas Sample() mixes
    // along the row first. Sums reach at most 65280, and the logical shift reads them as unsigned,
    // so the 16-bit lanes are enough.
    __m128i m = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - fy))),
                                             _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fy)))),
                               8);
    // The low half of w weights the left texel and the high half the right one. Moving the high
    // half down by eight bytes in the next step lets one addition finish the mix.
    __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fx)), _mm_set1_epi16(static_cast<short>(fx)));
    m = _mm_mullo_epi16(m, w);
    m = _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
    if (!t.identity) {
      // The factors follow the byte order of a pixel in memory: blue, green, red, alpha. The upper
      // four are zero because the upper half holds only a leftover of the mix.
      const __m128i k = _mm_setr_epi16(static_cast<short>(t.b), static_cast<short>(t.g), static_cast<short>(t.r),
                                       static_cast<short>(t.a), 0, 0, 0, 0);
      m = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(m, k), _mm_set1_epi16(128)), 8);
    }
    // Only the low four bytes are taken, so whatever the upper half still holds when no tint was
    // applied does not reach the result.
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(m, zero)));
  }
#endif
  uint32_t p = Sample(img, u, v);
  return t.identity ? p : Apply(p, t);
}

// Converts to 16.16 fixed point. The value must stay within about 32768 either side of zero, or it
// does not fit an int32_t.
inline int32_t Fix(float v) {
  float f = v * 65536.f;
  // The cast cuts towards zero, so the half has to carry the sign of the value for negative
  // numbers to round to the nearest step as well.
  return static_cast<int32_t>(f + (f >= 0 ? 0.5f : -0.5f));
}

// The rows a band is drawn into: a buffer of the band's own (per thread, so it stays in that
// core's cache from one band to the next) that Flush then streams out to the frame.
struct BandRows {
  // base points at frame row y0, and pitch counts pixels, not bytes. Row() takes frame rows, so
  // the drawing code never converts to band rows itself. Flush() sets this before any draw runs on
  // the thread, and Row() is valid only until it is reset.
  uint32_t* base = nullptr;
  int y0 = 0, pitch = 0;
};
thread_local BandRows tRows;
inline uint32_t* Row(int y) { return tRows.base + static_cast<size_t>(y - tRows.y0) * tRows.pitch; }

// Pixel span of [a, b) by pixel centres, clipped.
inline void Span(float a, float b, int lo, int hi, int& s, int& e) {
  // A pixel i is inside when a <= i + 0.5 < b. The span from 1.5 to 3.5 gives pixels 1 and 2, and
  // a neighbour starting at 3.5 begins at pixel 3, so touching shapes neither leave a gap nor
  // blend a pixel twice. An empty span comes out as s >= e, which callers must check.
  s = std::max(lo, static_cast<int>(std::ceil(a - 0.5f)));
  e = std::min(hi, static_cast<int>(std::ceil(b - 0.5f)));
}


// Rows of pixels, four at a time where SSE2 is there (every x86-64): source over destination,
// the same arithmetic as Over() per channel.
#if defined(__SSE2__)
inline __m128i Over4(__m128i d, __m128i s) {
  const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128), k255 = _mm_set1_epi32(255);
  // Each 32-bit lane gets 255 minus its pixel's alpha. Copying that into the upper 16 bits and
  // then unpacking the register with itself yields four equal factors per pixel, one for each
  // channel.
  __m128i ia = _mm_sub_epi32(k255, _mm_srli_epi32(s, 24));
  ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
  __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(ia, ia));
  __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(ia, ia));
  lo = _mm_add_epi16(lo, k128);
  hi = _mm_add_epi16(hi, k128);
  // This is the division by 255 from Mul8(), done on eight 16-bit channels. The shifts are
  // logical, since products above 32767 would otherwise be taken as negative.
  lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
  hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
  return _mm_adds_epu8(s, _mm_packus_epi16(lo, hi));
}
// Channels times factors 0..256 (b, g, r, a order in each half, as the pixels' bytes).
inline __m128i Scale4(__m128i s, __m128i k) {
  const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
  __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), k), k128), 8);
  __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), k), k128), 8);
  return _mm_packus_epi16(lo, hi);
}
inline void BlendStore4(uint32_t* d, __m128i sv) {
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // The shortcuts need all four pixels to agree. A mixed group goes through Over4(), which gives
  // the same result for its opaque pixels: their factor is 0, so the destination term rounds to 0
  // and the source is stored as it is.
  int full = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, opaque), opaque));
  if (full == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), sv);
    return;
  }
  // Four clear pixels return before the destination is even loaded, which makes the empty parts of
  // an image cheap.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, _mm_setzero_si128())) == 0xFFFF) return;
  __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Over4(dv, sv));
}
#endif

void BlendRow(uint32_t* d, const uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) BlendStore4(d + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
#endif
  // The one to three pixels left after the groups of four go one by one; without SSE2 this loop
  // does the whole row.
  for (; i < n; ++i) BlendPixel(d[i], src[i]);
}

void BlendRowTinted(uint32_t* d, const uint32_t* src, int n, const Tint& t) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_setr_epi16(static_cast<short>(t.b), static_cast<short>(t.g), static_cast<short>(t.r),
                                   static_cast<short>(t.a), static_cast<short>(t.b), static_cast<short>(t.g),
                                   static_cast<short>(t.r), static_cast<short>(t.a));
  for (; i + 4 <= n; i += 4)
    BlendStore4(d + i, Scale4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), k));
#endif
  for (; i < n; ++i) BlendPixel(d[i], Apply(src[i], t));
}

// A premultiplied colour times coverage bytes.
void BlendRowMask(uint32_t* d, const uint8_t* cov, int n, uint32_t pm) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
  // Holds the colour twice, widened to 16 bits per channel, so one multiply covers two pixels.
  const __m128i p16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(pm)), zero);
  for (; i + 4 <= n; i += 4) {
    uint32_t c4;
    std::memcpy(&c4, cov + i, 4);
    // Four coverage bytes are tested as one word, so empty stretches around a glyph or shape cost
    // one comparison for four pixels.
    if (!c4) continue;
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(c4));
    c = _mm_unpacklo_epi8(c, zero);   // four 16-bit coverages
    c = _mm_unpacklo_epi16(c, c);     // each twice
    // Each coverage is already there twice; doubling the 32-bit pairs makes four copies, one per
    // channel. lo gets pixels 0 and 1, hi gets pixels 2 and 3.
    __m128i lo = _mm_mullo_epi16(p16, _mm_unpacklo_epi32(c, c));
    __m128i hi = _mm_mullo_epi16(p16, _mm_unpackhi_epi32(c, c));
    lo = _mm_add_epi16(lo, k128);
    hi = _mm_add_epi16(hi, k128);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    BlendStore4(d + i, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    uint32_t m = cov[i];
    if (!m) continue;
    // Alpha is scaled along with the colours, which keeps the pixel premultiplied as BlendPixel()
    // needs. The colour 0x80804000 at coverage 128 becomes 0x40402000.
    uint32_t sp = (Mul8(pm >> 24, m) << 24) | (Mul8((pm >> 16) & 255, m) << 16) | (Mul8((pm >> 8) & 255, m) << 8) |
                  Mul8(pm & 255, m);
    BlendPixel(d[i], sp);
  }
}

void FillRow(uint32_t* d, int n, uint32_t s) {
  // The source is the same for the whole row, so its alpha is examined once here and not per
  // pixel. A colour with zero alpha writes nothing.
  uint32_t a = s >> 24;
  if (a == 255) {
    std::fill_n(d, n, s);
  } else if (a != 0) {
    uint32_t ia = 255 - a;
    int i = 0;
#if defined(__SSE2__)
    const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
    for (; i + 4 <= n; i += 4) {
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Over4(dv, sv));
    }
#endif
    for (; i < n; ++i) d[i] = Over(d[i], s, ia);
  }
}

// Every image built or finished takes the next number. The draws mix it into the frame hash, so an
// image whose pixels were rebuilt changes the hash even if the draw call is otherwise identical.
uint64_t gImageSerial = 0;

void ComputeSegments(Image& img) {
  // Segments: stretches of one class (clear, partly covered, opaque), then the short opaque
  // stretches and the short gaps between covered pixels turned into blended ones, then
  // neighbours of the same kind merged.
  constexpr int kShort = 8;
  enum Class { kClear, kPartial, kOpaque };
  struct Stretch {
    int x0, x1;
    Class c;
  };
  img.segs.clear();
  // One entry more than there are rows: the segments of row y are segs[rowSegs[y]] up to but not
  // including segs[rowSegs[y + 1]]. The first entry stays 0, and a row with nothing to show has
  // two equal entries.
  img.rowSegs.assign(static_cast<size_t>(img.height) + 1, 0);
  std::vector<Stretch> stretches;
  std::vector<Image::Seg> merged;
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* r = img.px.data() + static_cast<size_t>(y) * img.width;
    auto cls = [](uint32_t p) { return (p >> 24) == 0 ? kClear : (p >> 24) == 255 ? kOpaque : kPartial; };
    stretches.clear();
    for (int x = 0; x < img.width;) {
      const Class c = cls(r[x]);
      const int x0 = x;
      while (x < img.width && cls(r[x]) == c) ++x;
      stretches.push_back({x0, x, c});
    }
    merged.clear();
    for (size_t i = 0; i < stretches.size(); ++i) {
      const Stretch& st = stretches[i];
      const bool isShort = st.x1 - st.x0 < kShort;
      // Clear stretches are dropped, so blits skip them, except a short one with covered pixels on
      // both sides. Keeping that one avoids splitting a row into many tiny segments, and blending
      // its clear pixels changes nothing.
      if (st.c == kClear && !(isShort && i > 0 && i + 1 < stretches.size())) continue;
      const bool opaque = st.c == kOpaque && !isShort;
      // Take 3 partial, 20 opaque, 5 clear, 4 opaque and 30 clear pixels. The result is [0,3)
      // blended, [3,23) opaque and [23,32) blended: the short gap and the short opaque stretch
      // join, and the long clear end is gone. A dropped gap leaves x1 different from the next x0,
      // so segments never merge across it.
      if (!merged.empty() && merged.back().x1 == st.x0 && merged.back().opaque == opaque)
        merged.back().x1 = st.x1;
      else
        merged.push_back({st.x0, st.x1, opaque});
    }
    img.segs.insert(img.segs.end(), merged.begin(), merged.end());
    img.rowSegs[static_cast<size_t>(y) + 1] = static_cast<int>(img.segs.size());
  }
}

}  // namespace

// The single target that recording and drawing share. Recording changes its clip and hash; while
// the bands run they only read it.
Target& T() {
  static Target t;
  return t;
}

// Takes w * h pixels of four bytes in the order red, green, blue, alpha with straight alpha, and
// stores premultiplied words with alpha on top. The serial and the segments come from here too, so
// the image can be drawn right away.
void MakeImage(const uint8_t* rgba, int w, int h, Image& out) {
  out.width = w;
  out.height = h;
  out.px.resize(static_cast<size_t>(w) * h);
  bool opaque = true;
  for (size_t i = 0; i < out.px.size(); ++i) {
    const uint8_t* p = rgba + i * 4;
    uint32_t a = p[3];
    opaque &= a == 255;
    out.px[i] = (a << 24) | (Mul8(p[0], a) << 16) | (Mul8(p[1], a) << 8) | Mul8(p[2], a);
  }
  out.opaque = opaque;
  out.serial = ++gImageSerial;
  ComputeSegments(out);
}

// For an image whose pixels were written directly. Call it after the pixels and the size are in
// place and before drawing, because blits follow the segments and not the pixels' own alpha; stale
// segments would hide or overwrite the wrong columns.
void Finish(Image& img) {
  bool opaque = true;
  for (uint32_t p : img.px) opaque &= (p >> 24) == 255;
  img.opaque = opaque;
  img.serial = ++gImageSerial;
  ComputeSegments(img);
}

// out must not be the same image as src, since its size and pixels are overwritten while src is
// still being read. Each result pixel mixes at most four texels, so shrinking by more than two to
// one passes over some of the source.
void Resample(const Image& src, float sx, float sy, float sw, float sh, int w, int h, Image& out) {
  out.width = w;
  out.height = h;
  out.px.resize(static_cast<size_t>(w) * h);
  bool opaque = true;
  const float kx = sw / w, ky = sh / h;
  for (int y = 0; y < h; ++y) {
    // Maps the centre of the result pixel into the source and takes off the half texel that
    // Sample() expects. With four source rows for two result rows, ky is 2 and row 0 lands at 0.5,
    // an even mix of rows 0 and 1.
    int32_t v = Fix(sy + (y + 0.5f) * ky - 0.5f);
    for (int x = 0; x < w; ++x) {
      uint32_t p = Sample(src, Fix(sx + (x + 0.5f) * kx - 0.5f), v);
      opaque &= (p >> 24) == 255;
      out.px[static_cast<size_t>(y) * w + x] = p;
    }
  }
  out.opaque = opaque;
  out.serial = ++gImageSerial;
  ComputeSegments(out);
}

// Only the pointer is kept, so the pixels must stay valid until Flush() has written them. pitch
// counts pixels. The size is set before SetClip(), which clamps against it.
void Bind(uint32_t* pixels, int pitch, int w, int h) {
  Target& t = T();
  t.px = pixels;
  t.pitch = pitch;
  t.width = w;
  t.height = h;
  t.clearPending = false;
  SetClip(0, 0, w, h);
}


void SetClip(int x0, int y0, int x1, int y1) {
  Target& t = T();
  t.cx0 = std::clamp(x0, 0, t.width);
  t.cy0 = std::clamp(y0, 0, t.height);
  // The far edge is clamped from the near edge up, so an inverted clip becomes empty and not
  // negative. With a width of 100, x0 = 80 and x1 = 20 give 80 to 80, and Record() then rejects
  // each draw.
  t.cx1 = std::clamp(x1, t.cx0, t.width);
  t.cy1 = std::clamp(y1, t.cy0, t.height);
  // Hashes four ints starting at cx0, so it depends on the four clip edges lying next to each
  // other in Target.
  HashMix(&t.cx0, sizeof(int) * 4);
}

void BeginFrame(uint32_t argb) {
  Target& t = T();
  // The clear is only noted here. Flush() performs it band by band, or leaves it out when the
  // first draw hides it.
  t.clearPending = true;
  t.clearColor = argb;
  // Each frame starts from the same value, so two frames with the same sequence of clips and draws
  // end with the same hash.
  t.hash = 1469598103934665603ull;
  HashMix(&argb, sizeof argb);
}

void HashMix(const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t h = T().hash;
  // Each byte is mixed in before the multiply, so the order of the data matters as well as its
  // content. Floats go in as raw bytes, which makes 0 and -0 count as different.
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  T().hash = h;
}

namespace {

// The rows and columns one band of one command may touch: its clip cut to the band.
struct Area {
  int x0, y0, x1, y1;
};

void RunFillRect(const Area& ar, float x0, float y0, float x1, float y1, Color c) {
  const Target& t = T();
  if (!t.px) return;
  int xs, xe, ys, ye;
  // The span is worked out from the whole rectangle and then cut to the area. Every band therefore
  // rounds the edges the same way, and no seam shows where two bands meet.
  Span(x0, x1, ar.x0, ar.x1, xs, xe);
  Span(y0, y1, ar.y0, ar.y1, ys, ye);
  if (xs >= xe || ys >= ye) return;
  uint32_t s = Premul(c);
  for (int y = ys; y < ye; ++y) {
    FillRow(Row(y) + xs, xe - xs, s);
  }
}

void RunFillGradientRect(const Area& ar, float x0, float y0, float x1, float y1, Color tl, Color tr, Color bl, Color br) {
  const Target& t = T();
  if (!t.px || x1 <= x0 || y1 <= y0) return;
  int xs, xe, ys, ye;
  Span(x0, x1, ar.x0, ar.x1, xs, xe);
  Span(y0, y1, ar.y0, ar.y1, ys, ye);
  if (xs >= xe || ys >= ye) return;
  const bool rowsUniform = tl == tr && bl == br;
  if (!rowsUniform && tl == bl && tr == br) {
    // A side-to-side gradient: every row is the same, so one row is worked out and blended
    // down the rect four pixels at a time.
    thread_local std::vector<uint32_t> row;
    const int n = xe - xs;
    row.resize(static_cast<size_t>(n));
    const uint32_t pl = Premul(tl), pr = Premul(tr);
    // The weight is measured from the unclipped left edge, so clipping does not shift the
    // gradient. For a rect from 0 to 4 the scale is 64, and the four pixels get weights 32, 96,
    // 160 and 224 out of 256.
    const float scale = 256.f / (x1 - x0);
    for (int i = 0; i < n; ++i) {
      int f = static_cast<int>((xs + i + 0.5f - x0) * scale);
      row[static_cast<size_t>(i)] = Lerp(pl, pr, static_cast<uint32_t>(std::clamp(f, 0, 256)));
    }
    for (int y = ys; y < ye; ++y) BlendRow(Row(y) + xs, row.data(), n);
    return;
  }
  for (int y = ys; y < ye; ++y) {
    float v = std::clamp((y + 0.5f - y0) / (y1 - y0), 0.f, 1.f);
    Color left = Color::Lerp(tl, bl, v), right = Color::Lerp(tr, br, v);
    uint32_t* d = Row(y);
    if (rowsUniform) {
      FillRow(d + xs, xe - xs, Premul(left));
      continue;
    }
    // Across the row in premultiplied fixed point: two conversions a row, not one a pixel.
    const uint32_t pl = Premul(left), pr = Premul(right);
    if (pl == pr) {
      FillRow(d + xs, xe - xs, pl);
      continue;
    }
    const float scale = 256.f / (x1 - x0);
    // The same weight in 16.16 steps: f >> 16 is the 0..256 factor at the centre of the first
    // visible pixel. The clamp in the loop absorbs the small drift from adding a rounded step many
    // times.
    int32_t f = static_cast<int32_t>((xs + 0.5f - x0) * scale * 65536.f);
    const int32_t df = static_cast<int32_t>(scale * 65536.f);
    for (int x = xs; x < xe; ++x, f += df)
      BlendPixel(d[x], Lerp(pl, pr, static_cast<uint32_t>(std::clamp(f >> 16, 0, 256))));
  }
}

void RunFillPolygon(const Area& ar, const Vertex* v, int n, const Image* img, bool nearest) {
  const Target& t = T();
  // Eight is the limit of the edge table below and of the vertex array in Command. The polygon has
  // to be convex, because each row is filled as one span from its leftmost to its rightmost edge.
  if (!t.px || n < 3 || n > 8) return;
  if (img && (img->width <= 0 || img->height <= 0)) return;
  float ymin = v[0].y, ymax = v[0].y;
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, v[i].y);
    ymax = std::max(ymax, v[i].y);
  }
  int ys, ye;
  Span(ymin, ymax, ar.y0, ar.y1, ys, ye);
  if (ys >= ye) return;
  // Attribute planes from the first three corners that span an area.
  int i0 = 0, i1 = 1, i2 = 2;
  float area = 0;
  for (int k = 2; k < n; ++k) {
    // Twice the signed area of the triangle made by corners 0, 1 and k. A zero means that the
    // three lie on one line and no gradient can be derived from them, so the next k is tried; if
    // none works, nothing is drawn.
    area = (v[1].x - v[0].x) * (v[k].y - v[0].y) - (v[k].x - v[0].x) * (v[1].y - v[0].y);
    if (std::fabs(area) > 1e-6f) {
      i2 = k;
      break;
    }
  }
  if (std::fabs(area) <= 1e-6f) return;
  const Vertex &A = v[i0], &B = v[i1], &C = v[i2];
  const float dx1 = B.x - A.x, dy1 = B.y - A.y, dx2 = C.x - A.x, dy2 = C.y - A.y;
  auto plane = [&](float a, float b, float c, float& ddx, float& ddy) {
    // Solves for the change per pixel along x and y. With corners (0,0), (4,0), (0,2) and values
    // 0, 8, 2 the area is 8, and the results are 2 and 1. The area keeps its sign, so both winding
    // orders work. Corners beyond the three do not contribute; their values follow from the plane.
    ddx = ((b - a) * dy2 - (c - a) * dy1) / area;
    ddy = ((c - a) * dx1 - (b - a) * dx2) / area;
  };
  bool uniform = true;
  for (int i = 1; i < n; ++i) uniform &= v[i].color == v[0].color;
  // Colour planes (0..255 per channel), texture planes (texels).
  float cv[4][3] = {};
  const float* ca = &A.color.r;
  const float* cb = &B.color.r;
  const float* cc = &C.color.r;
  for (int k = 0; k < 4 && !img && !uniform; ++k) {
    // Without an image the colours are interpolated straight and multiplied by alpha at each
    // pixel. With an image the factors are premultiplied at the corners, as Tint expects.
    cv[k][0] = std::clamp(ca[k], 0.f, 1.f) * 255.f;
    plane(cv[k][0], std::clamp(cb[k], 0.f, 1.f) * 255.f, std::clamp(cc[k], 0.f, 1.f) * 255.f, cv[k][1], cv[k][2]);
  }
  // Textured with colours per corner: the tint factors (premultiplied, 0..256) as planes.
  float tv[4][3] = {};
  if (img && !uniform) {
    auto factors = [](const Color& c, float out[4]) {
      float a = std::clamp(c.a, 0.f, 1.f);
      out[0] = std::clamp(c.r, 0.f, 1.f) * a * 256.f;
      out[1] = std::clamp(c.g, 0.f, 1.f) * a * 256.f;
      out[2] = std::clamp(c.b, 0.f, 1.f) * a * 256.f;
      out[3] = a * 256.f;
    };
    float fa[4], fb[4], fc[4];
    factors(A.color, fa);
    factors(B.color, fb);
    factors(C.color, fc);
    for (int k = 0; k < 4; ++k) {
      tv[k][0] = fa[k];
      plane(fa[k], fb[k], fc[k], tv[k][1], tv[k][2]);
    }
  }
  float uA = A.u - 0.5f, vA = A.v - 0.5f, dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
  if (img) {
    plane(A.u, B.u, C.u, dudx, dudy);
    plane(A.v, B.v, C.v, dvdx, dvdy);
  }
  const Tint tint = MakeTint(v[0].color);
  const uint32_t flat = Premul(v[0].color);
  if (!img && uniform && (flat >> 24) == 0) return;
  // Edges top end first: an edge shared by two triangles gives both the same x on every row.
  struct Edge {
    float y0, y1, x0, slope;
  } edges[8];
  int ne = 0;
  for (int i = 0; i < n; ++i) {
    const Vertex* p = &v[i];
    const Vertex* q = &v[(i + 1) % n];
    // A level edge crosses no row centre between its ends, and skipping it also avoids dividing by
    // zero in the slope.
    if (p->y == q->y) continue;
    if (p->y > q->y) std::swap(p, q);
    edges[ne++] = {p->y, q->y, p->x, (q->x - p->x) / (q->y - p->y)};
  }
  for (int y = ys; y < ye; ++y) {
    const float yc = y + 0.5f;
    float xl = 1e30f, xr = -1e30f;
    for (int i = 0; i < ne; ++i) {
      const Edge& e = edges[i];
      // The top end counts and the bottom end does not, so a corner exactly on a row centre
      // belongs to the edge that starts there. Polygons sharing a level border do not both draw
      // that row.
      if (yc < e.y0 || yc >= e.y1) continue;
      float x = e.x0 + (yc - e.y0) * e.slope;
      xl = std::min(xl, x);
      xr = std::max(xr, x);
    }
    int xs, xe;
    // The starting values stay in this order when no edge crosses the row centre, which leaves the
    // row empty.
    if (xl > xr) continue;
    Span(xl, xr, ar.x0, ar.x1, xs, xe);
    if (xs >= xe) continue;
    uint32_t* d = Row(y);
    // The distance from corner A to the centre of the first visible pixel. Every plane is
    // evaluated from here, so a clipped left edge does not move colours or texture.
    const float ox = xs + 0.5f - A.x, oy = yc - A.y;
    if (!img && uniform) {
      FillRow(d + xs, xe - xs, flat);
      continue;
    }
    if (!img) {
      int32_t c[4], dc[4];
      for (int k = 0; k < 4; ++k) {
        c[k] = Fix(cv[k][0] + cv[k][1] * ox + cv[k][2] * oy);
        dc[k] = Fix(cv[k][1]);
      }
      for (int x = xs; x < xe; ++x) {
        // Pixel centres near an edge, or corners outside the reference triangle, can take a plane
        // past its range, so each channel is clamped before packing.
        uint32_t a = static_cast<uint32_t>(std::clamp(c[3] >> 16, 0, 255));
        uint32_t r = static_cast<uint32_t>(std::clamp(c[0] >> 16, 0, 255));
        uint32_t g = static_cast<uint32_t>(std::clamp(c[1] >> 16, 0, 255));
        uint32_t b = static_cast<uint32_t>(std::clamp(c[2] >> 16, 0, 255));
        BlendPixel(d[x], (a << 24) | (Mul8(r, a) << 16) | (Mul8(g, a) << 8) | Mul8(b, a));
        for (int k = 0; k < 4; ++k) c[k] += dc[k];
      }
      continue;
    }
    int32_t u = Fix(uA + dudx * ox + dudy * oy), vv = Fix(vA + dvdx * ox + dvdy * oy);
    const int32_t du = Fix(dudx), dv = Fix(dvdx);
    // Nearest sampling applies only with one colour for the whole polygon; with colours per corner
    // the image is sampled bilinearly whatever the flag says.
    if (uniform && nearest) {
      // Texel centres: back the half texel the bilinear offset took.
      u += 32768;
      vv += 32768;
      const int wm = img->width - 1, hm = img->height - 1;
      const size_t iw = static_cast<size_t>(img->width);
      const uint32_t* src = img->px.data();
      int x = xs;
#if defined(__SSE2__)
      const __m128i k = _mm_setr_epi16(static_cast<short>(tint.b), static_cast<short>(tint.g),
                                       static_cast<short>(tint.r), static_cast<short>(tint.a),
                                       static_cast<short>(tint.b), static_cast<short>(tint.g),
                                       static_cast<short>(tint.r), static_cast<short>(tint.a));
      for (; x + 4 <= xe; x += 4) {
        // Four texels into a register straight away: storing them to memory and loading the
        // four back at once stalls on every group.
        auto texel = [&] {
          uint32_t p = src[static_cast<size_t>(std::clamp(vv >> 16, 0, hm)) * iw + std::clamp(u >> 16, 0, wm)];
          u += du;
          vv += dv;
          return static_cast<int>(p);
        };
        // Each call moves u and v on, so the order matters. Separate declarators run from left to
        // right, whereas calls written as function arguments could be evaluated in any order and
        // swap the texels.
        const int p0 = texel(), p1 = texel(), p2 = texel(), p3 = texel();
        __m128i sv = _mm_setr_epi32(p0, p1, p2, p3);
        BlendStore4(d + x, tint.identity ? sv : Scale4(sv, k));
      }
#endif
      for (; x < xe; ++x, u += du, vv += dv) {
        uint32_t p = src[static_cast<size_t>(std::clamp(vv >> 16, 0, hm)) * iw + std::clamp(u >> 16, 0, wm)];
        if (!(p >> 24)) continue;
        BlendPixel(d[x], tint.identity ? p : Apply(p, tint));
      }
      continue;
    }
    if (uniform) {
      for (int x = xs; x < xe; ++x, u += du, vv += dv) BlendPixel(d[x], SampleTinted(*img, u, vv, tint));
      continue;
    }
    int32_t c[4], dc[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = Fix(tv[k][0] + tv[k][1] * ox + tv[k][2] * oy);
      dc[k] = Fix(tv[k][1]);
    }
    for (int x = xs; x < xe; ++x, u += du, vv += dv) {
      Tint tt;
      tt.identity = false;
      tt.a = static_cast<uint32_t>(std::clamp(c[3] >> 16, 0, 256));
      // The factors are stepped separately and may drift apart by rounding. Holding each colour at
      // or below alpha keeps the pixel premultiplied, without which the add in Over() could carry
      // into the next channel.
      tt.r = std::min(tt.a, static_cast<uint32_t>(std::clamp(c[0] >> 16, 0, 256)));
      tt.g = std::min(tt.a, static_cast<uint32_t>(std::clamp(c[1] >> 16, 0, 256)));
      tt.b = std::min(tt.a, static_cast<uint32_t>(std::clamp(c[2] >> 16, 0, 256)));
      // Only the drawing is skipped at zero alpha; the factors below and the texture position
      // still advance for the following pixels.
      if (tt.a) BlendPixel(d[x], SampleTinted(*img, u, vv, tt));
      for (int k = 0; k < 4; ++k) c[k] += dc[k];
    }
  }
}

void RunBlit(const Area& ar, const Image& img, int x, int y, bool flipX, bool flipY, Color tint) {
  const Target& t = T();
  if (!t.px || img.width <= 0 || img.height <= 0) return;
  const int xs = std::max(x, ar.x0), xe = std::min(x + img.width, ar.x1);
  const int ys = std::max(y, ar.y0), ye = std::min(y + img.height, ar.y1);
  if (xs >= xe || ys >= ye) return;
  const Tint k = MakeTint(tint);
  if (k.a == 0) return;
  for (int yy = ys; yy < ye; ++yy) {
    int sy = yy - y;
    if (flipY) sy = img.height - 1 - sy;
    const uint32_t* src = img.px.data() + static_cast<size_t>(sy) * img.width;
    uint32_t* d = Row(yy);
    if (!flipX) {
      // Image columns [a, b) are on screen; of those only the segments that show matter.
      const int a = xs - x, b = xe - x;
      // o stands for the place of image column 0, which may lie left of the frame when x is
      // negative. The same segment columns can then index both o and src, and clipping to [a, b)
      // keeps the access inside the row.
      uint32_t* o = d + x;
      const Image::Seg* sg = img.segs.data() + img.rowSegs[static_cast<size_t>(sy)];
      const Image::Seg* se = img.segs.data() + img.rowSegs[static_cast<size_t>(sy) + 1];
      for (; sg != se; ++sg) {
        const int s0 = std::max(a, sg->x0), s1 = std::min(b, sg->x1);
        if (s0 >= s1) continue;
        // The tint is checked before the opaque flag because a tint can make an opaque segment
        // translucent, and then it must be blended and not copied.
        if (!k.identity) BlendRowTinted(o + s0, src + s0, s1 - s0, k);
        else if (sg->opaque) std::memcpy(o + s0, src + s0, static_cast<size_t>(s1 - s0) * 4);
        else BlendRow(o + s0, src + s0, s1 - s0);
      }
    } else {
      for (int xx = xs; xx < xe; ++xx) {
        uint32_t p = src[img.width - 1 - (xx - x)];
        if (!(p >> 24)) continue;
        BlendPixel(d[xx], k.identity ? p : Apply(p, k));
      }
    }
  }
}

// Destination indices [ia, ib) of the columns table whose source columns lie in [lo, hi); the
// table runs one way (increasing, or decreasing when mirrored), so the indices are contiguous.
void ColumnRange(const std::vector<int>& cols, bool decreasing, int lo, int hi, int& ia, int& ib) {
  if (lo >= hi) {
    ia = ib = 0;
    return;
  }
  if (!decreasing) {
    // For columns 0,0,1,1,2,2 and the source range [1,2) this finds 2 and 4. The mirrored table
    // 2,2,1,1,0,0 gives the same pair through the two partition points, with hi marking the start
    // and lo the end.
    ia = static_cast<int>(std::lower_bound(cols.begin(), cols.end(), lo) - cols.begin());
    ib = static_cast<int>(std::lower_bound(cols.begin(), cols.end(), hi) - cols.begin());
  } else {
    ia = static_cast<int>(std::partition_point(cols.begin(), cols.end(), [&](int c) { return c >= hi; }) - cols.begin());
    ib = static_cast<int>(std::partition_point(cols.begin(), cols.end(), [&](int c) { return c >= lo; }) - cols.begin());
  }
}

void RunBlitScaled(const Area& ar, const Image& img, float sx, float sy, float sw, float sh, int x, int y, int w, int h, bool flipX,
                bool flipY, Color tint) {
  const Target& t = T();
  if (!t.px || img.width <= 0 || img.height <= 0 || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const int xs = std::max(x, ar.x0), xe = std::min(x + w, ar.x1);
  const int ys = std::max(y, ar.y0), ye = std::min(y + h, ar.y1);
  if (xs >= xe || ys >= ye) return;
  const Tint k = MakeTint(tint);
  if (k.a == 0) return;
  // Scratch rows kept per thread, so bands running side by side do not share them and later blits
  // reuse the memory.
  thread_local std::vector<int> cols;
  thread_local std::vector<uint32_t> row;
  const int n = xe - xs;
  cols.resize(static_cast<size_t>(n));
  row.resize(static_cast<size_t>(n));
  for (int xx = xs; xx < xe; ++xx) {
    int i = xx - x;
    // Mirroring flips the destination index before it is mapped, so the table simply runs
    // downwards and ColumnRange() has to be told so.
    if (flipX) i = w - 1 - i;
    cols[static_cast<size_t>(xx - xs)] =
        std::clamp(static_cast<int>(std::floor(sx + (i + 0.5f) * sw / w)), 0, img.width - 1);
  }
  const int* c = cols.data();
  uint32_t* tmp = row.data();
  // Enlarged images repeat source rows: a repeat copies the opaque part of the row drawn just
  // above (same band, so still in the cache) and only blends the edges again.
  int lastSr = -1;
  // Both start afresh for each call, and each band makes its own call, so a repeat never refers to
  // a row in another band's buffer. The first row cannot match, as sr is never negative.
  const uint32_t* lastD = nullptr;
  for (int yy = ys; yy < ye; ++yy) {
    int j = yy - y;
    if (flipY) j = h - 1 - j;
    const int sr = std::clamp(static_cast<int>(std::floor(sy + (j + 0.5f) * sh / h)), 0, img.height - 1);
    const uint32_t* src = img.px.data() + static_cast<size_t>(sr) * img.width;
    uint32_t* d = Row(yy) + xs;
    if (!k.identity) {
      for (int i = 0; i < n; ++i) tmp[i] = src[c[i]];
      BlendRowTinted(d, tmp, n, k);
      continue;
    }
    // Each source segment lands on one stretch of the row: opaque ones are gathered straight
    // in, the rest gathered and blended four at a time.
    const bool repeat = sr == lastSr;
    const Image::Seg* sg = img.segs.data() + img.rowSegs[static_cast<size_t>(sr)];
    const Image::Seg* se = img.segs.data() + img.rowSegs[static_cast<size_t>(sr) + 1];
    for (; sg != se; ++sg) {
      int from, to;
      ColumnRange(cols, flipX, sg->x0, sg->x1, from, to);
      if (from >= to) continue;
      if (!sg->opaque) {
        for (int i = from; i < to; ++i) tmp[i] = src[c[i]];
        BlendRow(d + from, tmp + from, to - from);
      } else if (repeat) {
        // Only opaque segments can be copied from the row above. Blended pixels depend on what
        // lies beneath them, which may differ from row to row.
        std::memcpy(d + from, lastD + from, static_cast<size_t>(to - from) * 4);
      } else {
        for (int i = from; i < to; ++i) d[i] = src[c[i]];
      }
    }
    lastSr = sr;
    lastD = d;
  }
}

void RunBlitMask(const Area& ar, const Mask& mk, int x, int y, Color c) {
  const Target& t = T();
  if (!t.px || mk.width <= 0 || mk.height <= 0) return;
  const int xs = std::max(x, ar.x0), xe = std::min(x + mk.width, ar.x1);
  const int ys = std::max(y, ar.y0), ye = std::min(y + mk.height, ar.y1);
  if (xs >= xe || ys >= ye) return;
  const uint32_t pm = Premul(c);
  if (!(pm >> 24)) return;
  for (int yy = ys; yy < ye; ++yy)
    BlendRowMask(Row(yy) + xs, mk.alpha.data() + static_cast<size_t>(yy - y) * mk.width + (xs - x), xe - xs, pm);
}

}  // namespace

// ---- recording ----------------------------------------------------------------------------

namespace {

struct Command {
  // The kind decides what i, f, c and v mean; Run() has to read the slots in the way the matching
  // recording function filled them.
  enum Kind : uint8_t { kRect, kGradient, kPolygon, kBlit, kScaled, kMask } kind = kRect;
  bool coversAll = false;  // opaque over the whole target: the clear before it is not needed
  bool flipX = false, flipY = false;
  int clip[4] = {0, 0, 0, 0};
  int y0 = 0, y1 = 0;  // rows it may touch
  int n = 0;
  int i[4] = {0, 0, 0, 0};
  float f[4] = {0, 0, 0, 0};
  Color c[4];
  Vertex v[8];
  ImageRef img;
  // Shared ownership keeps the mask alive after the caller lets go, until the list is cleared. Its
  // bytes are read when Flush() runs, not when the draw is recorded.
  std::shared_ptr<const Mask> mask;
};

std::vector<Command>& Commands() {
  static std::vector<Command> c;
  return c;
}

// A new command for rows [y0, y1) under the current clip; null when it cannot show.
Command* Record(Command::Kind kind, int y0, int y1) {
  const Target& t = T();
  if (!t.px) return nullptr;
  y0 = std::max(y0, t.cy0);
  y1 = std::min(y1, t.cy1);
  if (y0 >= y1 || t.cx0 >= t.cx1) return nullptr;
  auto& cmds = Commands();
  cmds.emplace_back();
  Command& c = cmds.back();
  c.kind = kind;
  c.clip[0] = t.cx0;
  c.clip[1] = t.cy0;
  c.clip[2] = t.cx1;
  c.clip[3] = t.cy1;
  c.y0 = y0;
  c.y1 = y1;
  return &c;
}

bool FullClip() {
  const Target& t = T();
  // Used for coversAll: with a smaller clip even a full-size opaque rect would leave a border
  // where the cleared colour has to show.
  return t.cx0 == 0 && t.cy0 == 0 && t.cx1 == t.width && t.cy1 == t.height;
}

void Run(const Command& c, const Area& a) {
  switch (c.kind) {
    case Command::kRect: RunFillRect(a, c.f[0], c.f[1], c.f[2], c.f[3], c.c[0]); break;
    case Command::kGradient: RunFillGradientRect(a, c.f[0], c.f[1], c.f[2], c.f[3], c.c[0], c.c[1], c.c[2], c.c[3]); break;
    case Command::kPolygon: RunFillPolygon(a, c.v, c.n, c.img.get(), c.flipX); break;
    case Command::kBlit: RunBlit(a, *c.img, c.i[0], c.i[1], c.flipX, c.flipY, c.c[0]); break;
    case Command::kScaled:
      RunBlitScaled(a, *c.img, c.f[0], c.f[1], c.f[2], c.f[3], c.i[0], c.i[1], c.i[2], c.i[3], c.flipX, c.flipY,
                    c.c[0]);
      break;
    case Command::kMask: RunBlitMask(a, *c.mask, c.i[0], c.i[1], c.c[0]); break;
  }
}

// A finished row out to the frame with stores that do not fetch the destination first.
void StreamRow(uint32_t* d, const uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  // The streaming store needs a 16-byte aligned address, so single pixels are copied until d
  // reaches one. An address ending in 8 takes two pixels first. The source may have any alignment.
  for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15u); ++i) d[i] = src[i];
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
#endif
  for (; i < n; ++i) d[i] = src[i];
}

constexpr int kBandRows = 64;  // 750-pixel rows: about 190 KB, inside the L2 cache
// A frame of 512 by 512 pixels at four bytes each is exactly 1048576 bytes and is the smallest
// square one to be streamed.
constexpr size_t kStreamFrameBytes = size_t{1} << 20;

}  // namespace

void Flush() {
  Target& t = T();
  auto& cmds = Commands();
  if (!t.px) {
    cmds.clear();
    return;
  }
  // Only the first command is considered. A covering draw further back does not cancel the clear,
  // since earlier draws have to go onto a defined background.
  const bool clear = t.clearPending && !(!cmds.empty() && cmds.front().coversAll);
  t.clearPending = false;
  if (cmds.empty() && !clear) return;
  // Each band runs every draw that reaches it, in the order they were made, into a buffer of
  // its own, and is then written out to the frame without the frame's old pixels being read
  // in first (unless nothing covers them); the bands are shared out between the band workers.
  const bool covered = clear || (!cmds.empty() && cmds.front().coversAll);
  // Rounds up so that a partial band at the bottom is included: 130 rows give three bands, the
  // last holding rows 128 and 129.
  const int bands = (t.height + kBandRows - 1) / kBandRows;
  // Stores that skip the cache pay off only for a frame too big to stay in it; a small frame
  // (a thumbnail, the soak's) is copied out plainly and stays cached for whoever reads it next.
  const bool stream = static_cast<size_t>(t.height) * t.width * 4 >= kStreamFrameBytes;
  // Bands write separate frame rows and only read the commands and the target, so they need no
  // lock. The captures are by reference, so this relies on all bands being finished when the call
  // returns.
  ForEachBand(bands, [&](int band) {
    const int by = band * kBandRows, be = std::min(t.height, by + kBandRows);
    thread_local std::vector<uint32_t> buffer;
    buffer.resize(static_cast<size_t>(kBandRows) * t.width);
    tRows = {buffer.data(), by, t.width};
    const size_t rowBytes = static_cast<size_t>(t.width) * 4;
    // The buffer still holds pixels from an earlier band. They are replaced by the clear colour,
    // by the frame's own pixels, or, when neither branch runs, by the first command, which covers
    // every pixel.
    if (clear)
      std::fill_n(buffer.data(), static_cast<size_t>(be - by) * t.width, t.clearColor);
    else if (!covered)
      for (int y = by; y < be; ++y) std::memcpy(Row(y), t.px + static_cast<size_t>(y) * t.pitch, rowBytes);
    for (const Command& c : cmds) {
      if (c.y1 <= by || c.y0 >= be) continue;
      // The clip stored with the command is cut to this band's rows. That is what keeps Row()
      // inside the buffer, because the Run functions draw only within the area they get.
      const Area a{c.clip[0], std::max(c.clip[1], by), c.clip[2], std::min(c.clip[3], be)};
      if (a.y0 < a.y1 && a.x0 < a.x1) Run(c, a);
    }
    if (stream) {
      for (int y = by; y < be; ++y) StreamRow(t.px + static_cast<size_t>(y) * t.pitch, Row(y), t.width);
#if defined(__SSE2__)
      _mm_sfence();  // streamed stores are seen by other threads only after this
#endif
    } else {
      for (int y = by; y < be; ++y) std::memcpy(t.px + static_cast<size_t>(y) * t.pitch, Row(y), rowBytes);
    }
    tRows = {};
  });
  cmds.clear();
}

void Unbind() {
  T() = Target{};
  Commands().clear();
}

void Discard() {
  // Drops the recorded draws and the pending clear, but keeps the target, the clip and the hash,
  // so the frame retains its earlier pixels. Unbind() resets the target too.
  T().clearPending = false;
  Commands().clear();
}

void FillRect(float x0, float y0, float x1, float y1, Color c) {
  // The leading number differs per kind of draw, so a rect and a gradient with equal coordinates
  // do not feed the hash the same bytes. Hashing comes before Record(), so draws that the clip
  // hides count as well.
  float key[5] = {1, x0, y0, x1, y1};
  HashMix(key, sizeof key);
  HashMix(&c, sizeof c);
  int ys, ye;
  Span(y0, y1, 0, T().height, ys, ye);
  Command* k = Record(Command::kRect, ys, ye);
  if (!k) return;
  k->f[0] = x0;
  k->f[1] = y0;
  k->f[2] = x1;
  k->f[3] = y1;
  k->c[0] = c;
  int xs, xe;
  Span(x0, x1, 0, T().width, xs, xe);
  // Flush() leaves out the clear on the strength of this flag, so each condition matters: full
  // alpha, an open clip, and spans that reach every pixel centre of the target.
  k->coversAll = c.a >= 1 && FullClip() && xs == 0 && xe == T().width && ys == 0 && ye == T().height;
}

void FillGradientRect(float x0, float y0, float x1, float y1, Color tl, Color tr, Color bl, Color br) {
  if (x1 <= x0 || y1 <= y0) return;
  float key[5] = {2, x0, y0, x1, y1};
  HashMix(key, sizeof key);
  Color cs[4] = {tl, tr, bl, br};
  HashMix(cs, sizeof cs);
  int ys, ye;
  Span(y0, y1, 0, T().height, ys, ye);
  Command* k = Record(Command::kGradient, ys, ye);
  if (!k) return;
  k->f[0] = x0;
  k->f[1] = y0;
  k->f[2] = x1;
  k->f[3] = y1;
  for (int i = 0; i < 4; ++i) k->c[i] = cs[i];
  int xs, xe;
  Span(x0, x1, 0, T().width, xs, xe);
  // All four corners must be opaque, as one translucent corner makes the pixels towards it
  // translucent and the background shows through.
  bool opaque = tl.a >= 1 && tr.a >= 1 && bl.a >= 1 && br.a >= 1;
  k->coversAll = opaque && FullClip() && xs == 0 && xe == T().width && ys == 0 && ye == T().height;
}

void FillPolygon(const Vertex* v, int n, ImageRef img, bool nearest) {
  if (n < 3 || n > 8) return;
  if (img && (img->width <= 0 || img->height <= 0)) return;
  HashMix(v, sizeof(Vertex) * static_cast<size_t>(n));
  if (img) HashMix(&img->serial, sizeof img->serial);
  float ymin = v[0].y, ymax = v[0].y;
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, v[i].y);
    ymax = std::max(ymax, v[i].y);
  }
  int ys, ye;
  Span(ymin, ymax, 0, T().height, ys, ye);
  Command* k = Record(Command::kPolygon, ys, ye);
  if (!k) return;
  // The corners are copied, so the caller's array is free for reuse after the call. coversAll
  // stays false even for a polygon that fills the target, and the clear is then still carried out.
  std::copy_n(v, n, k->v);
  k->n = n;
  k->flipX = nearest;  // polygons are never mirrored; the flag says how to sample
  k->img = std::move(img);
}

void Blit(ImageRef img, int x, int y, bool flipX, bool flipY, Color tint) {
  // A draw that cannot show returns before anything is hashed, so it leaves the frame hash alone.
  if (!img || img->width <= 0 || img->height <= 0 || tint.a <= 0) return;
  int key[5] = {3, x, y, flipX ? 1 : 0, flipY ? 1 : 0};
  HashMix(key, sizeof key);
  HashMix(&img->serial, sizeof img->serial);
  HashMix(&tint, sizeof tint);
  Command* k = Record(Command::kBlit, y, y + img->height);
  if (!k) return;
  k->i[0] = x;
  k->i[1] = y;
  k->flipX = flipX;
  k->flipY = flipY;
  k->c[0] = tint;
  // The reference is moved last because the serial and the height are read from the image above.
  k->img = std::move(img);
}

void BlitScaled(ImageRef img, float sx, float sy, float sw, float sh, int x, int y, int w, int h, bool flipX,
                bool flipY, Color tint) {
  if (!img || img->width <= 0 || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || tint.a <= 0) return;
  float key[9] = {4, sx, sy, sw, sh, float(x), float(y), float(w), float(h)};
  HashMix(key, sizeof key);
  // The two flips go in as separate bits, 1 and 2, so that mirrored, upside-down and both (3) give
  // different hashes.
  int flags = (flipX ? 1 : 0) | (flipY ? 2 : 0);
  HashMix(&flags, sizeof flags);
  HashMix(&img->serial, sizeof img->serial);
  HashMix(&tint, sizeof tint);
  Command* k = Record(Command::kScaled, y, y + h);
  if (!k) return;
  k->f[0] = sx;
  k->f[1] = sy;
  k->f[2] = sw;
  k->f[3] = sh;
  k->i[0] = x;
  k->i[1] = y;
  k->i[2] = w;
  k->i[3] = h;
  k->flipX = flipX;
  k->flipY = flipY;
  k->c[0] = tint;
  k->img = std::move(img);
}

void BlitMask(std::shared_ptr<const Mask> mask, int x, int y, Color c) {
  if (!mask || mask->width <= 0 || mask->height <= 0 || c.a <= 0) return;
  int key[5] = {5, x, y, mask->width, mask->height};
  HashMix(key, sizeof key);
  // The mask is identified by its id and not by its bytes, so masks with different content need
  // different ids for the hash to tell them apart.
  HashMix(&mask->id, sizeof mask->id);
  HashMix(&c, sizeof c);
  Command* k = Record(Command::kMask, y, y + mask->height);
  if (!k) return;
  k->i[0] = x;
  k->i[1] = y;
  k->c[0] = c;
  k->mask = std::move(mask);
}

}  // namespace zorbly::render::soft
