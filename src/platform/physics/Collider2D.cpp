/*
 * Supplies the collider components: their registration, their hand-over to the physics world and
 * the geometry they put there. Enabling attaches a collider to its scene's PhysicsWorld, and later
 * changes are only marked there. BuildPieces maps the shape fields through a matrix into convex
 * pieces or segments, with polygon outlines passing through DecomposePolygon first. ShapeChanged
 * compares the fields with the copies CaptureShape took, so a capture has to follow a build for
 * the comparison to mean anything.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/io/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Scene.h"

namespace zorbly {

namespace {

// Shared by all collider kinds and only ever counted up, so a collider created later has a higher
// serial, and a destroyed one's number is not handed out again.
uint64_t gNextSerial = 1;

// The result initialises a namespace constant, which makes the registration run during static
// initialisation without an explicit call.
template <class C>
bool RegisterCollider(const char* name) {
  return RegisterComponent<C>(name, [](FieldList<C>& f) { C::Reflect(f); });
}
const bool kBox = RegisterCollider<BoxCollider2D>("BoxCollider2D");
const bool kCircle = RegisterCollider<CircleCollider2D>("CircleCollider2D");
const bool kPolygon = RegisterCollider<PolygonCollider2D>("PolygonCollider2D");
const bool kEdge = RegisterCollider<EdgeCollider2D>("EdgeCollider2D");

// Largest stretch of the mapping: radii grow with the larger scale axis.
float MaxScale(const Transform::Affine& m) {
  return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// Twice the signed area of triangle o, a, b: positive when it runs counter-clockwise, zero when
// the points are in line. For (0,0), (1,0), (0,1) it is 1.
double Cross(Vector2 o, Vector2 a, Vector2 b) {
  return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
}

// Looks at the turn at each corner of a counter-clockwise ring. The small negative tolerance lets
// straight corners and rounding noise through.
bool ConvexRing(const std::vector<Vector2>& p, const std::vector<int>& idx) {
  size_t n = idx.size();
  for (size_t i = 0; i < n; ++i)
    if (Cross(p[static_cast<size_t>(idx[i])], p[static_cast<size_t>(idx[(i + 1) % n])],
              p[static_cast<size_t>(idx[(i + 2) % n])]) < -1e-9)
      return false;
  return true;
}

// Expects a, b, c counter-clockwise; points on an edge count as inside.
bool InTriangle(Vector2 q, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(a, b, q) >= 0 && Cross(b, c, q) >= 0 && Cross(c, a, q) >= 0;
}

// Joins two counter-clockwise rings that share an edge (a->b in P, b->a in Q).
bool MergeRings(const std::vector<int>& P, const std::vector<int>& Q, std::vector<int>& out) {
  size_t np = P.size(), nq = Q.size();
  for (size_t i = 0; i < np; ++i) {
    int a = P[i], b = P[(i + 1) % np];
    for (size_t j = 0; j < nq; ++j) {
      if (Q[j] != b || Q[(j + 1) % nq] != a) continue;
      out.clear();
      // P is copied whole from b round to a, then Q without its two shared corners. P = {0,1,2}
      // and Q = {0,2,3} share the edge 2->0 and give {0,1,2,3}.
      for (size_t k = 0; k < np; ++k) out.push_back(P[(i + 1 + k) % np]);  // b ... a
      for (size_t k = 2; k < nq; ++k) out.push_back(Q[(j + k) % nq]);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::vector<Vector2>> DecomposePolygon(const std::vector<Vector2>& outline, int maxVertices) {
  maxVertices = std::clamp(maxVertices, 3, b2_maxPolygonVertices);
  std::vector<Vector2> p;
  for (auto& v : outline) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
    if (p.empty() || Vector2::Distance(v, p.back()) > 1e-6f) p.push_back(v);
  }
  while (p.size() > 1 && Vector2::Distance(p.front(), p.back()) <= 1e-6f) p.pop_back();
  // Straight-through corners only cost vertices.
  for (bool again = true; again && p.size() >= 3;) {
    // Removing a corner gives its neighbours new edges, so passes repeat until one removes
    // nothing.
    again = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      Vector2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
      double len = static_cast<double>(Vector2::Distance(a, b)) * Vector2::Distance(b, c);
      // The tolerance grows with the edge lengths, so it measures the angle rather than the size.
      // The positive dot product keeps spikes, where the outline doubles back on itself.
      if (std::fabs(Cross(a, b, c)) <= 1e-7 * std::max(len, 1e-12) && Vector2::Dot(b - a, c - b) > 0) {
        p.erase(p.begin() + static_cast<long>(i));
        again = true;
      }
    }
  }
  if (p.size() < 3) return {};
  // The sum is twice the signed area. Its sign gives the winding, and clockwise outlines are
  // reversed because the convexity, ear and merge steps all assume counter-clockwise order.
  double area = 0;
  for (size_t i = 0; i < p.size(); ++i) area += Cross({0, 0}, p[i], p[(i + 1) % p.size()]);
  if (std::fabs(area) < 1e-9) return {};
  if (area < 0) std::reverse(p.begin(), p.end());

  std::vector<int> ring(p.size());
  for (size_t i = 0; i < p.size(); ++i) ring[i] = static_cast<int>(i);
  std::vector<std::vector<int>> pieces;
  if (static_cast<int>(p.size()) <= maxVertices && ConvexRing(p, ring)) {
    pieces.push_back(ring);
  } else {
    // Ear clipping into triangles...
    std::vector<int> idx = ring;
    while (idx.size() > 3) {
      bool clipped = false;
      size_t m = idx.size();
      for (size_t i = 0; i < m; ++i) {
        int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
        Vector2 pa = p[static_cast<size_t>(a)], pb = p[static_cast<size_t>(b)], pc = p[static_cast<size_t>(c)];
        if (Cross(pa, pb, pc) <= 1e-12) continue;  // reflex or flat corner
        bool blocked = false;
        for (int j : idx) {
          if (j == a || j == b || j == c) continue;
          Vector2 q = p[static_cast<size_t>(j)];
          // A corner at the same position as one of the ear's own would count as inside and block
          // it, although an outline may touch itself there.
          if (q == pa || q == pb || q == pc) continue;
          if (InTriangle(q, pa, pb, pc)) {
            blocked = true;
            break;
          }
        }
        if (blocked) continue;
        pieces.push_back({a, b, c});
        idx.erase(idx.begin() + static_cast<long>(i));
        clipped = true;
        // The ring has just shrunk, so m and i no longer fit it and the search starts afresh. Each
        // clip removes one corner, so n corners end as n - 2 triangles.
        break;
      }
      if (!clipped) return {};  // crosses itself
    }
    pieces.push_back(idx);
    // ...then neighbours joined while the result stays convex and small enough.
    for (bool merged = true; merged;) {
      merged = false;
      std::vector<int> joined;
      for (size_t i = 0; i < pieces.size() && !merged; ++i)
        for (size_t j = i + 1; j < pieces.size() && !merged; ++j) {
          // Two corners are shared, so the joined ring has the sum less 2: two triangles make 4
          // corners, and two pieces of 5 make 8, which still fits the default limit.
          if (pieces[i].size() + pieces[j].size() - 2 > static_cast<size_t>(maxVertices)) continue;
          if (!MergeRings(pieces[i], pieces[j], joined) && !MergeRings(pieces[j], pieces[i], joined)) continue;
          if (!ConvexRing(p, joined)) continue;
          pieces[i] = joined;
          // j is greater than i, so erasing it leaves the joined piece in place. Both loops then
          // stop and the search restarts over the shorter list.
          pieces.erase(pieces.begin() + static_cast<long>(j));
          merged = true;
        }
    }
  }
  std::vector<std::vector<Vector2>> out;
  for (auto& r : pieces) {
    std::vector<Vector2> poly;
    for (int i : r) poly.push_back(p[static_cast<size_t>(i)]);
    out.push_back(std::move(poly));
  }
  return out;
}

// ---- Collider2D -------------------------------------------------------------------------

Collider2D::Collider2D() : serial_(gNextSerial++) {}

Collider2D::~Collider2D() {
  if (world_) world_->Detach(this, false);
}

// Without a world there is nothing to notify, so setters may be called before the collider is
// enabled.
void Collider2D::Changed() {
  if (world_) world_->MarkChanged(this);
}

void Collider2D::OnEnable() {
  Scene* s = gameObject ? gameObject->scene() : nullptr;
  // A collider without an object or scene, or in a suspended scene, stays unattached after this
  // call.
  if (!s || s->suspended()) return;
  PhysicsWorld::For(s)->Attach(this);
}

void Collider2D::OnDisable() {
  if (world_) world_->Detach(this, true);
}

bool Collider2D::OverlapPoint(Vector2 p) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint({p.x, p.y})) return true;
  return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const { return world_ && world_->IsTouching(this, other); }

// ---- shapes -----------------------------------------------------------------------------

bool BoxCollider2D::BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(size_.x > 0) || !(size_.y > 0)) {
    Log::Error("BoxCollider2D on " + gameObject->name + ": size must be positive");
    return false;
  }
  float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
  out.resize(1);  // one piece, in whatever storage the list already has
  ShapePiece& p = out[0];
  p.kind = ShapePiece::Polygon;
  p.center = {};
  p.points.resize(4);
  // Each corner is mapped separately, so rotation and uneven scale are already in the points.
  p.points[0] = m.Apply(offset_ + Vector2{-hx, -hy});
  p.points[1] = m.Apply(offset_ + Vector2{hx, -hy});
  p.points[2] = m.Apply(offset_ + Vector2{hx, hy});
  p.points[3] = m.Apply(offset_ + Vector2{-hx, hy});
  p.radius = edgeRadius_ > 0 ? edgeRadius_ * MaxScale(m) : 0;
  return true;
}
bool BoxCollider2D::ShapeChanged() const {
  return size_ != appliedSize_ || offset_ != appliedOffset_ || edgeRadius_ != appliedRadius_;
}
void BoxCollider2D::CaptureShape() {
  appliedSize_ = size_;
  appliedOffset_ = offset_;
  appliedRadius_ = edgeRadius_;
}

bool CircleCollider2D::BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const {
  // The radius is checked after scaling, so a zero scale is refused as well. Uneven scale still
  // gives a circle: radius 0.5 under scale (2, 3) becomes 1.5.
  float r = radius_ * MaxScale(m);
  if (!(r > 0) || !std::isfinite(r)) {
    Log::Error("CircleCollider2D on " + gameObject->name + ": radius must be positive");
    return false;
  }
  out.resize(1);
  ShapePiece& p = out[0];
  p.kind = ShapePiece::Circle;
  p.center = m.Apply(offset_);
  p.radius = r;
  // A reused piece may still hold points from an earlier build.
  p.points.clear();
  return true;
}
bool CircleCollider2D::ShapeChanged() const { return radius_ != appliedRadius_ || offset_ != appliedOffset_; }
void CircleCollider2D::CaptureShape() {
  appliedRadius_ = radius_;
  appliedOffset_ = offset_;
}

PolygonCollider2D::PolygonCollider2D() : points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

bool PolygonCollider2D::BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const {
  std::vector<Vector2> world;
  world.reserve(points_.size());
  for (auto& p : points_) world.push_back(m.Apply(p + offset_));
  // Splitting happens after the mapping, so the tolerances apply to body-space lengths and an
  // outline mirrored by negative scale gets its winding put right.
  auto convex = DecomposePolygon(world);
  out.clear();
  if (convex.empty()) {
    Log::Error("PolygonCollider2D on " + gameObject->name + ": outline has no area or crosses itself");
    return false;
  }
  for (auto& c : convex) {
    ShapePiece p;
    p.kind = ShapePiece::Polygon;
    p.points = std::move(c);
    out.push_back(std::move(p));
  }
  return true;
}
bool PolygonCollider2D::ShapeChanged() const { return points_ != appliedPoints_ || offset_ != appliedOffset_; }
void PolygonCollider2D::CaptureShape() {
  appliedPoints_ = points_;
  appliedOffset_ = offset_;
}

EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0}, {0.5f, 0}} {}

bool EdgeCollider2D::BuildPieces(const Transform::Affine& m, std::vector<ShapePiece>& out) const {
  if (points_.size() < 2) {
    Log::Error("EdgeCollider2D on " + gameObject->name + ": needs at least two points");
    return false;
  }
  float r = edgeRadius_ > 0 ? edgeRadius_ * MaxScale(m) : 0;
  out.clear();
  // n points give n - 1 segments, and the last point is not joined to the first. Neighbouring
  // segments repeat their common point.
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    ShapePiece p;
    p.kind = ShapePiece::Edge;
    p.points = {m.Apply(points_[i] + offset_), m.Apply(points_[i + 1] + offset_)};
    p.radius = r;
    out.push_back(std::move(p));
  }
  return true;
}
bool EdgeCollider2D::ShapeChanged() const {
  return points_ != appliedPoints_ || offset_ != appliedOffset_ || edgeRadius_ != appliedRadius_;
}
void EdgeCollider2D::CaptureShape() {
  appliedPoints_ = points_;
  appliedOffset_ = offset_;
  appliedRadius_ = edgeRadius_;
}

}  // namespace zorbly
