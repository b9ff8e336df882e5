/*
 * Keeps a list of timed world points and turns it into a tinted triangle strip. LateUpdate ages
 * the list first and then records the object's position, so points_ runs from oldest to newest.
 * Draw works on a copy, to which it may add the object's current position, and leaves points_
 * unchanged.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderBackend.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
const bool kRegistered = RegisterComponent<TrailRenderer>("TrailRenderer", [](FieldList<TrailRenderer>& f) {
  f.Add("sortingOrder", &TrailRenderer::sortingOrder);
  f.Add("time", &TrailRenderer::time);
  f.Add("startWidth", &TrailRenderer::startWidth);
  f.Add("endWidth", &TrailRenderer::endWidth);
  f.Add("startColor", &TrailRenderer::startColor);
  f.Add("endColor", &TrailRenderer::endColor);
  f.Add("minVertexDistance", &TrailRenderer::minVertexDistance);
  f.Add("emitting", &TrailRenderer::emitting);
});

// Alpha falls off over the outer texels across the strip, so its edges are smooth.
const Texture* EdgeTexture() {
  static std::shared_ptr<Texture> tex = [] {
    const int w = 32, h = 2;
    std::vector<uint8_t> px(w * h * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float u = (x + 0.5f) / w;
        // Sampled at texel centres: x = 0 gives 0.5 / 1.5, about 0.33, and x = 1 gives 1.5 / 1.5 =
        // 1, so just the outermost texel on each side is translucent.
        float a = Mathf::Clamp01((0.5f - std::fabs(u - 0.5f)) * w / 1.5f);
        px[(y * w + x) * 4 + 3] = render::ToByte(a);
      }
    return Texture::FromPixels("trail_edge", w, h, std::move(px));
  }();
  return tex.get();
}
}  // namespace

void TrailRenderer::Clear() { points_.clear(); }

// Starting empty keeps a re-enabled trail from being joined to the place where it was disabled.
void TrailRenderer::OnEnable() { points_.clear(); }

void TrailRenderer::LateUpdate() {
  const double now = Time::time;
  const double life = std::max(0.f, time);
  // Runs before the emitting check, so a trail that stops emitting still shrinks away. A life of 0
  // removes every point.
  points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.born >= life; }),
                points_.end());
  if (!emitting) return;
  Vector2 pos = transform()->position();
  if (points_.empty() || Vector2::Distance(points_.back().position, pos) >= std::max(1e-4f, minVertexDistance))
    points_.push_back({pos, now});
  // A long pause in movement must not grow the list without bound.
  if (points_.size() > 4096) points_.erase(points_.begin(), points_.begin() + (points_.size() - 4096));
}

void TrailRenderer::Draw(const WorldView& view) {
  if (time <= 0) return;
  const double now = Time::time;
  // Oldest first; the head follows the object between recorded points.
  std::vector<Point> pts = points_;
  if (emitting && gameObject) {
    Vector2 head = transform()->position();
    // A head on top of the last point would add a zero-length segment, which has no direction to
    // build a normal from.
    if (pts.empty() || Vector2::Distance(pts.back().position, head) > 1e-5f) pts.push_back({head, now});
  }
  if (pts.size() < 2) return;
  std::vector<Vertex2D> verts;
  std::vector<int> idx;
  verts.reserve(pts.size() * 2);
  idx.reserve(pts.size() * 6);
  for (size_t i = 0; i < pts.size(); ++i) {
    Vector2 dir = i + 1 < pts.size() ? pts[i + 1].position - pts[i].position : pts[i].position - pts[i - 1].position;
    // Inner points take their direction from both neighbours, which turns the strip evenly through
    // a corner; the two ends have one neighbour.
    if (i > 0 && i + 1 < pts.size()) dir = pts[i + 1].position - pts[i - 1].position;
    dir = dir.normalized();
    Vector2 n{-dir.y, dir.x};
    // Age as a fraction of the lifetime: with time 0.3, a point born 0.15 s ago has t = 0.5, and
    // widths 0.3 to 0 give w = 0.075 on each side.
    float t = Mathf::Clamp01(static_cast<float>((now - pts[i].born) / time));
    float w = Mathf::Lerp(startWidth, endWidth, t) * 0.5f;
    Color c = Color::Lerp(startColor, endColor, t);
    Vertex2D a, b;
    a.position = view.worldToScreen.Apply(pts[i].position + n * w);
    b.position = view.worldToScreen.Apply(pts[i].position - n * w);
    a.color = b.color = c;
    a.uv = {1, 0.5f};
    b.uv = {0, 0.5f};
    verts.push_back(a);
    verts.push_back(b);
    if (i > 0) {
      int k = static_cast<int>(i * 2);
      // Two triangles join this pair of vertices to the previous pair; i = 1 gives 0, 1, 2 and 1,
      // 3, 2.
      idx.insert(idx.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
    }
  }
  render::DrawTriangles(EdgeTexture(), verts, idx);
}

}  // namespace zorbly
