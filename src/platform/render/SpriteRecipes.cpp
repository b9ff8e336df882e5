// Procedural sprites: recipes baked from signed distances, their layers, and reading recipes from
// JSON (baked side by side on the drawing workers, registered in the sprite library in file order).
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/render/BandWorkers.h"
#include "platform/render/RenderBackend.h"

namespace zorbly {

// ---- procedural shapes -------------------------------------------------------------------

namespace {

float SdRoundBox(Vector2 p, Vector2 half, float r) {
  Vector2 q{std::fabs(p.x) - half.x + r, std::fabs(p.y) - half.y + r};
  Vector2 m{std::max(q.x, 0.f), std::max(q.y, 0.f)};
  return m.magnitude() + std::min(std::max(q.x, q.y), 0.f) - r;
}

// A recipe's shape evaluated at any point: Bake draws a sprite's own shape with it, and layers
// are drawn with it straight onto their sprite (a layer has no texture of its own, so it costs
// only the pixels it covers and a rotated layer is never cropped).
struct LayerShape {
  SpriteRecipe rc;
  float hw = 0, hh = 0, R = 0, corner = 0, cs = 1, sn = 0, edge = 1, ring = 0, ow = 0;
  bool hasOutline = false;
  std::vector<Vector2> poly;
  std::vector<Vector2> edges;      // poly[j] - poly[i] for each edge i (j = i - 1)
  std::vector<float> invEdgeLen2;  // 1 / |edge|^2, so the distance needs no division per pixel

  // Signed distance to the polygon, with the divisions taken out of the per-pixel loop.
  float SdPoly(Vector2 p) const {
    float d = Vector2::Dot(p - poly[0], p - poly[0]);
    float sgn = 1;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i, ++i) {
      const Vector2 e = edges[i], w = p - poly[i];
      const float t = Mathf::Clamp01(Vector2::Dot(w, e) * invEdgeLen2[i]);
      const Vector2 b = w - e * t;
      d = std::min(d, Vector2::Dot(b, b));
      const bool c1 = p.y >= poly[i].y, c2 = p.y<poly[j].y, c3 = e.x * w.y> e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sgn = -sgn;
    }
    return sgn * std::sqrt(d);
  }

  bool Init(const SpriteRecipe& r) {
    rc = r;
    if (rc.width <= 0 || rc.height <= 0 || rc.width > 4096 || rc.height > 4096) return false;
    hw = rc.width * 0.5f - rc.padding;
    hh = rc.height * 0.5f - rc.padding;
    R = std::min(hw, hh);
    if (R <= 0) return false;
    corner = rc.radius > 0 ? std::min(rc.radius, R) : R * 0.5f;
    if (rc.shape == SpriteShape::Triangle) {
      poly = {{-hw, -hh}, {hw, -hh}, {0, hh}};
    } else if (rc.shape == SpriteShape::Star) {
      int n = std::max(2, rc.points);
      for (int i = 0; i < n * 2; ++i) {
        float a = Mathf::PI * 0.5f + Mathf::PI * i / n;
        float rr = (i % 2 == 0) ? R : R * Mathf::Clamp(rc.innerRatio, 0.05f, 1.f);
        poly.push_back({std::cos(a) * rr, std::sin(a) * rr});
      }
    }
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i, ++i) {
      edges.push_back(poly[j] - poly[i]);
      const float l2 = Vector2::Dot(edges.back(), edges.back());
      invEdgeLen2.push_back(l2 > 0 ? 1 / l2 : 0);
    }
    cs = std::cos(-rc.rotation * Mathf::Deg2Rad);
    sn = std::sin(-rc.rotation * Mathf::Deg2Rad);
    edge = 1.f + std::max(0.f, rc.softness);
    ring = rc.thickness > 0 ? rc.thickness : R * 0.25f;
    ow = std::max(0.f, rc.outlineWidth);
    hasOutline = ow > 0 && rc.outline.a > 0;
    return true;
  }
  // Half extents of the rotated shape, with room for its edge ramp.
  Vector2 Reach() const {
    float c = std::fabs(cs), s = std::fabs(sn);
    return {hw * c + hh * s + edge + 1, hw * s + hh * c + edge + 1};
  }
  // The fill and outline shares at p0 (pixels from the shape's centre, y up) and the shape's
  // coverage there, before they are mixed.
  void Mix(Vector2 p0, float& fa, float& oa, float& cov) const {
    Vector2 p{p0.x * cs - p0.y * sn, p0.x * sn + p0.y * cs};
    float d = 0;
    switch (rc.shape) {
      case SpriteShape::Circle:
      case SpriteShape::SoftDot:
        d = p.magnitude() - R;
        break;
      case SpriteShape::Ring:
        d = std::fabs(p.magnitude() - (R - ring * 0.5f)) - ring * 0.5f;
        break;
      case SpriteShape::RoundedRect:
        d = SdRoundBox(p, {hw, hh}, corner);
        break;
      case SpriteShape::Rect:
        d = SdRoundBox(p, {hw, hh}, 0);
        break;
      case SpriteShape::Capsule: {
        bool horiz = hw >= hh;
        float rr = horiz ? hh : hw, len = (horiz ? hw : hh) - rr;
        Vector2 q =
            horiz ? Vector2{p.x - Mathf::Clamp(p.x, -len, len), p.y} : Vector2{p.x, p.y - Mathf::Clamp(p.y, -len, len)};
        d = q.magnitude() - rr;
        break;
      }
      case SpriteShape::Triangle:
      case SpriteShape::Star:
        d = SdPoly(p);
        break;
    }
    float innerCov;
    if (rc.shape == SpriteShape::SoftDot) {
      float t = Mathf::Clamp01(p.magnitude() / R);
      cov = (1 - t) * (1 - t) * (1 + 2 * t) * (1 - t);
      innerCov = 1;
    } else {
      cov = Mathf::Clamp01(0.5f - d / edge);
      innerCov = hasOutline ? Mathf::Clamp01(0.5f - (d + ow) / edge) : 1.f;
    }
    fa = rc.fill.a * innerCov;
    oa = hasOutline ? rc.outline.a * (1 - innerCov) : 0;
  }
  // Premultiplied colour at p0.
  void At(Vector2 p0, float out[4]) const {
    float fa, oa, cov;
    Mix(p0, fa, oa, cov);
    float a = fa + oa;
    if (a <= 1e-5f || cov <= 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
      return;
    }
    float k = std::min(1.f, a) * cov / a;  // colour is the fill/outline mix, alpha min(1, a) * cov
    out[0] = (rc.fill.r * fa + rc.outline.r * oa) * k;
    out[1] = (rc.fill.g * fa + rc.outline.g * oa) * k;
    out[2] = (rc.fill.b * fa + rc.outline.b * oa) * k;
    out[3] = std::min(1.f, a) * cov;
  }
};

}  // namespace

namespace {

// Bake without logging, so that recipes can be baked side by side; a refusal is put in *error.
std::shared_ptr<Sprite> BakeQuietly(const SpriteRecipe& rc, std::string* error) {
  if (rc.name.empty()) {
    *error = "sprite recipe without a name";
    return nullptr;
  }
  if (rc.width <= 0 || rc.height <= 0 || rc.width > 4096 || rc.height > 4096) {
    *error = "sprite recipe \"" + rc.name + "\": size must be 1..4096 pixels";
    return nullptr;
  }
  const int w = rc.width, h = rc.height;
  LayerShape shape;
  if (!shape.Init(rc)) {
    *error = "sprite recipe \"" + rc.name + "\": padding leaves no room for the shape";
    return nullptr;
  }
  const Color edgeColor = shape.hasOutline ? rc.outline : rc.fill;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Pixel centre, y up.
      float fa, oa, cov;
      shape.Mix({x + 0.5f - w * 0.5f, (h - y - 0.5f) - h * 0.5f}, fa, oa, cov);
      // Outline under fill, mixed premultiplied so the seam has no dark fringe.
      float a = fa + oa;
      Color c = a > 1e-5f ? Color{(rc.fill.r * fa + rc.outline.r * oa) / a, (rc.fill.g * fa + rc.outline.g * oa) / a,
                                  (rc.fill.b * fa + rc.outline.b * oa) / a, a}
                          : edgeColor;
      // Fully clear pixels keep the edge colour so filtered sampling does not darken the rim.
      uint8_t* o = px.data() + (static_cast<size_t>(y) * w + x) * 4;
      o[0] = render::ToByte(c.r);
      o[1] = render::ToByte(c.g);
      o[2] = render::ToByte(c.b);
      o[3] = render::ToByte(std::min(1.f, a) * cov);
    }
  }
  auto tex = Texture::FromPixels(rc.name, w, h, std::move(px));  // the size matches: no error
  if (!tex) return nullptr;
  auto sp = Sprite::Create(rc.name, tex, {}, rc.pivot, rc.pixelsPerUnit);
  float border = rc.border >= 0 ? rc.border
                 : (rc.shape == SpriteShape::RoundedRect ? std::ceil(shape.corner + rc.padding + 1) : 0.f);
  if (border > 0) {
    border = std::min(border, std::min(w, h) * 0.5f - 1);
    sp->borderLeft = sp->borderRight = sp->borderTop = sp->borderBottom = std::max(0.f, border);
  }
  return sp;
}

}  // namespace

std::shared_ptr<Sprite> Sprites::Bake(const SpriteRecipe& rc) {
  std::string error;
  auto sp = BakeQuietly(rc, &error);
  if (!sp && !error.empty()) Log::Error(error);
  return sp;
}

// ---- recipe layers -----------------------------------------------------------------------

namespace {

// Draws "layers" (sub-recipes) over a baked sprite, in order, premultiplied "over". A layer's
// "offset" moves its centre (pixels, y up), "clip" keeps it inside the base shape, "erase" cuts it
// out of what is drawn so far. Size defaults to the base's.
bool ApplyLayers(Sprite& base, const Json& layers, LoadContext& ctx) {
  if (!layers.is_array()) {
    ctx.Error("\"layers\" must be a list of recipes");
    return false;
  }
  Texture& tex = *base.texture;
  const int W = tex.width(), H = tex.height();
  std::vector<uint8_t> px = tex.pixels();
  // The stack is drawn in premultiplied floats and turned back into bytes once at the end.
  const size_t n = static_cast<size_t>(W) * H;
  std::vector<float> baseAlpha(n), pm(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const float a = px[i * 4 + 3] * (1 / 255.f);
    baseAlpha[i] = a;
    for (int k = 0; k < 3; ++k) pm[i * 4 + k] = px[i * 4 + k] * (1 / 255.f) * a;
    pm[i * 4 + 3] = a;
  }
  for (size_t li = 0; li < layers.size(); ++li) {
    LoadContext::Scope scope(ctx, "layers/" + std::to_string(li));
    if (!layers[li].is_object()) {
      ctx.Error("a layer must be an object");
      return false;
    }
    Json j = layers[li];
    SpriteRecipe lr;
    lr.name = base.name;
    lr.width = W;
    lr.height = H;
    Vector2 offset;
    bool clip = false, erase = false;
    if (auto it = j.find("size"); it != j.end()) {
      lr.width = lr.height = AsInt(*it, W);
      j.erase(it);
    }
    if (auto it = j.find("offset"); it != j.end()) {
      if (!FieldCodec<Vector2>::Read(*it, offset, ctx)) return false;
      j.erase(it);
    }
    if (auto it = j.find("clip"); it != j.end()) {
      clip = AsBool(*it);
      j.erase(it);
    }
    if (auto it = j.find("erase"); it != j.end()) {
      erase = AsBool(*it);
      j.erase(it);
    }
    if (!ReadRecord(&lr, RecordFields<SpriteRecipe>::Get(), j, ctx) || !ctx.errors.empty()) return false;
    LayerShape shape;
    if (!shape.Init(lr)) {
      ctx.Error("size must be 1..4096 pixels and leave room inside the padding");
      return false;
    }
    const float cx = W * 0.5f + offset.x,
                cy = H * 0.5f - offset.y;  // layer centre, texture rows down
    const Vector2 reach = shape.Reach();
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - reach.x)));
    const int x1 = std::min(W, static_cast<int>(std::ceil(cx + reach.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - reach.y)));
    const int y1 = std::min(H, static_cast<int>(std::ceil(cy + reach.y)));
    // Round shapes visit only the pixels near them on each row (a ring: its band), so large rings
    // and discs cost little more than their outline.
    const bool round =
        lr.shape == SpriteShape::Circle || lr.shape == SpriteShape::SoftDot || lr.shape == SpriteShape::Ring;
    const float outer = shape.R + shape.edge + 1;
    const float inner = lr.shape == SpriteShape::Ring ? shape.R - shape.ring - shape.edge - 1 : -1;
    for (int y = y0; y < y1; ++y) {
      int spans[2][2] = {{x0, x1}, {x1, x1}};
      if (round) {
        const float dy = cy - (y + 0.5f);
        if (std::fabs(dy) >= outer) continue;
        const float xo = std::sqrt(outer * outer - dy * dy);
        spans[0][0] = std::max(x0, static_cast<int>(std::floor(cx - xo)));
        spans[0][1] = std::min(x1, static_cast<int>(std::ceil(cx + xo)));
        if (inner > std::fabs(dy)) {
          const float xi = std::sqrt(inner * inner - dy * dy);
          spans[1][0] = std::max(x0, static_cast<int>(std::ceil(cx + xi)));
          spans[1][1] = spans[0][1];
          spans[0][1] = std::min(spans[0][1], static_cast<int>(std::floor(cx - xi)));
        }
      }
      for (const auto& span : spans)
        for (int x = span[0]; x < span[1]; ++x) {
          const size_t at = static_cast<size_t>(y) * W + x;
          const float clipCov = clip ? baseAlpha[at] : 1.f;
          if (clipCov <= 0) continue;
          float c[4];
          shape.At({x + 0.5f - cx, cy - (y + 0.5f)}, c);
          const float sa = std::min(1.f, c[3] * clipCov);
          if (sa <= 0) continue;
          float* o = pm.data() + at * 4;
          if (erase) {
            for (int k = 0; k < 4; ++k) o[k] *= 1 - sa;
          } else {
            for (int k = 0; k < 4; ++k) o[k] = c[k] * clipCov + o[k] * (1 - sa);
          }
        }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const float* o = pm.data() + i * 4;
    const float a = std::min(1.f, o[3]);
    uint8_t* b = px.data() + i * 4;
    // Fully clear pixels keep the colour they had, as baked edges do, for filtered sampling.
    if (a > 1e-4f)
      for (int k = 0; k < 3; ++k) b[k] = render::ToByte(o[k] / a);
    b[3] = render::ToByte(a);
  }
  tex.SetPixels(std::move(px));
  return true;
}

}  // namespace

namespace {

// One recipe read from its file, baked later.
struct PendingRecipe {
  SpriteRecipe recipe;
  Json layers;  // drawn over the base once it is baked
  LoadContext ctx;
  bool refused = false;             // the recipe itself did not read
  std::vector<std::string> errors;  // logged in file order once everything is baked
  std::shared_ptr<Sprite> sprite;
};

// Reads the recipes of one JSON text into `out`; a text that does not parse is logged here.
void ReadRecipes(std::string_view text, std::string_view where, std::vector<PendingRecipe>& out) {
  std::string err;
  auto doc = ParseJson(text, &err);
  if (!doc) {
    Log::Error("sprite recipes " + std::string(where) + ": " + err);
    return;
  }
  const Json* list = doc->is_object() ? Member(*doc, "sprites") : nullptr;
  std::vector<const Json*> items;
  if (list && list->is_array()) {
    for (auto& e : *list) items.push_back(&e);
  } else if (doc->is_array()) {
    for (auto& e : *doc) items.push_back(&e);
  } else {
    items.push_back(&*doc);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    Json j = *items[i];
    PendingRecipe& p = out.emplace_back();
    p.ctx.file = std::string(where);
    p.ctx.path.push_back(std::to_string(i));
    if (j.is_object()) {
      if (auto it = j.find("size"); it != j.end()) {
        p.recipe.width = p.recipe.height = AsInt(*it, 64);
        j.erase(it);
      }
      if (auto it = j.find("layers"); it != j.end()) {
        p.layers = *it;
        j.erase(it);
      }
    }
    bool ok = ReadRecord(&p.recipe, RecordFields<SpriteRecipe>::Get(), j, p.ctx);
    if (!ok || !p.ctx.errors.empty()) {
      for (auto& e : p.ctx.errors) p.errors.push_back("sprite recipe " + e);
      p.ctx.errors.clear();
      p.refused = true;
    }
  }
}

// Bakes every good recipe, side by side on the drawing workers (each recipe is independent and
// touches only its own pixels), then logs the refusals and registers the rest in file order.
int BakeAndRegister(std::vector<PendingRecipe>& pending) {
  render::ForEachPart(static_cast<int>(pending.size()), [&pending](int i) {
    PendingRecipe& p = pending[static_cast<size_t>(i)];
    if (p.refused) return;
    std::string error;
    auto sp = BakeQuietly(p.recipe, &error);
    if (!sp) {
      if (!error.empty()) p.errors.push_back(std::move(error));
      return;
    }
    if (!p.layers.is_null() && !ApplyLayers(*sp, p.layers, p.ctx)) {
      for (auto& e : p.ctx.errors) p.errors.push_back("sprite recipe " + e);
      return;
    }
    p.sprite = std::move(sp);
  });
  int count = 0;
  for (PendingRecipe& p : pending) {
    for (const auto& e : p.errors) Log::Error(e);
    if (!p.sprite) continue;
    Sprites::Register(std::move(p.sprite));
    ++count;
  }
  return count;
}

}  // namespace

int Sprites::RegisterRecipes(std::string_view text, std::string_view where) {
  std::vector<PendingRecipe> pending;
  ReadRecipes(text, where, pending);
  return BakeAndRegister(pending);
}

int Sprites::LoadRecipes(std::string_view folder) {
  // Every file is read first so that all their recipes are baked in one go.
  std::vector<PendingRecipe> pending;
  for (const auto& file : Resources::ListFiles(folder, {".json"})) {
    auto text = Resources::LoadText(file);
    if (!text) {
      Log::Error("sprite recipes: cannot read " + file);
      continue;
    }
    ReadRecipes(*text, file, pending);
  }
  return BakeAndRegister(pending);
}

}  // namespace zorbly
