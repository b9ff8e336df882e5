/*
 * Simulates a pool of particles and draws them as one batch of textured quads. Each step turns
 * elapsed time into a whole number of spawns, moves and ages the pool, then erases what has died;
 * drawing only reads the result. Spawning goes through SpawnOne, whether it comes from the timed
 * rate or from a direct Emit, so the pool limit and the random start values apply to both.
 * Positions are stored outside the transform's own space, so moving the object later affects new
 * particles only.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/io/Json.h"
#include "platform/render/RenderBackend.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
// The strings are the names these members are registered under, so renaming one here breaks data
// that uses the old name.
const bool kRegistered = RegisterComponent<ParticleSystem>("ParticleSystem", [](FieldList<ParticleSystem>& f) {
  f.Add("sortingOrder", &ParticleSystem::sortingOrder);
  f.Add("sprite", &ParticleSystem::sprite);
  f.Add("texture", &ParticleSystem::texture);
  f.Add("duration", &ParticleSystem::duration);
  f.Add("loop", &ParticleSystem::loop);
  f.Add("playOnAwake", &ParticleSystem::playOnAwake);
  f.Add("startLifetime", &ParticleSystem::startLifetime);
  f.Add("startSpeed", &ParticleSystem::startSpeed);
  f.Add("startSize", &ParticleSystem::startSize);
  f.Add("startRotation", &ParticleSystem::startRotation);
  f.Add("startColor", &ParticleSystem::startColor);
  f.Add("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart);
  f.Add("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd);
  f.Add("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart);
  f.Add("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd);
  f.Add("gravityModifier", &ParticleSystem::gravityModifier);
  f.Add("rateOverTime", &ParticleSystem::rateOverTime);
  f.Add("shape", &ParticleSystem::shape);
  f.Add("shapeAngle", &ParticleSystem::shapeAngle);
  f.Add("shapeRadius", &ParticleSystem::shapeRadius);
  f.Add("maxParticles", &ParticleSystem::maxParticles);
  f.Add("uiLayer", &ParticleSystem::uiLayer);
  f.Method("Play", &ParticleSystem::Play);
  f.Method("Clear", &ParticleSystem::Clear);
  f.Method("Emit", &ParticleSystem::Emit);
});

// Effects draw from their own generators so they never shift the game's seeded sequence.
uint32_t NextSeed() {
  static uint32_t seed = 0x9E3779B9u;
  seed = seed * 1664525u + 1013904223u;
  // Setting the lowest bit keeps the seed from being zero, which Random01 reads as "not seeded
  // yet".
  return seed | 1u;
}

std::shared_ptr<Sprite> DefaultDot() {
  static std::shared_ptr<Sprite> dot = [] {
    SpriteRecipe r;
    r.name = "particle_dot";
    r.shape = SpriteShape::SoftDot;
    r.width = r.height = 32;
    return Sprites::Bake(r);
  }();
  return dot;
}
}  // namespace

// Leaves v unchanged on failure. A single number points lo and hi at the same node, so 0.5 gives
// min = max = 0.5; the order of a pair is not checked.
bool FieldCodec<MinMax>::Read(const Json& j, MinMax& v, LoadContext& ctx) {
  const Json* lo = nullptr;
  const Json* hi = nullptr;
  if (j.is_number()) {
    lo = hi = &j;
  } else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    lo = &j[0];
    hi = &j[1];
  } else if (j.is_object() && j.size() == 2) {
    lo = Member(j, "min");
    hi = Member(j, "max");
    // Clearing both pointers lets the single test of lo below reject every malformed shape.
    if (!lo || !hi || !lo->is_number() || !hi->is_number()) lo = hi = nullptr;
  }
  if (!lo) {
    ctx.Error("expected a number, [min, max] or {\"min\": a, \"max\": b}");
    return false;
  }
  float a, b;
  if (!ReadFloatNumber(*lo, a, ctx) || !ReadFloatNumber(*hi, b, ctx)) return false;
  v = lo == hi ? MinMax(a) : MinMax(a, b);
  return true;
}

float ParticleSystem::Random01() {
  // Seeded on first use; xorshift would stay at zero forever if it started there.
  if (rng_ == 0) rng_ = NextSeed();
  // xorshift32
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  if (!playing_) {
    cycleTime_ = 0;
    emitDebt_ = 0;
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

float ParticleSystem::LayerScale() const {
  if (!uiLayer || !gameObject) return 1;
  Transform::Affine m = transform()->WorldMatrix();
  float k = std::hypot(m.a, m.b);
  // A transform collapsed to zero scale falls back to 1.
  return k > 0 ? k : 1;
}

void ParticleSystem::SpawnOne() {
  int cap = std::max(0, std::min(maxParticles, 100000));
  // A full pool drops the request; Simulate has already taken it off emitDebt_, so it is not made
  // up later.
  if (static_cast<int>(particles_.size()) >= cap) return;
  // Reserving the whole cap at once means later spawns don't reallocate.
  if (particles_.capacity() < static_cast<size_t>(cap)) particles_.reserve(static_cast<size_t>(cap));
  auto pick = [this](const MinMax& r) { return r.min + (r.max - r.min) * Random01(); };
  Particle p;
  const float k = LayerScale();
  Vector2 origin = gameObject ? Vector2(transform()->position()) : Vector2{};
  float baseDeg = gameObject ? transform()->rotation() + 90.f : 90.f;
  // The 90 degrees make an unrotated cone point up: with shapeAngle 25, directions run from 65 to
  // 115 degrees. A circle ignores the rotation.
  float dirDeg = shape == ParticleShape::Cone ? baseDeg + (Random01() * 2 - 1) * shapeAngle : Random01() * 360.f;
  Vector2 dir{std::cos(dirDeg * Mathf::Deg2Rad), std::sin(dirDeg * Mathf::Deg2Rad)};
  if (shapeRadius > 0) {
    // Uniform over the disc for circles; along the cone's base line for cones.
    if (shape == ParticleShape::Circle) {
      // The square root offsets area growing with the square of the radius: a draw of 0.25 lands
      // at half the radius, which encloses a quarter of the disc.
      p.position = origin + dir * (k * shapeRadius * std::sqrt(Random01()));
    } else {
      Vector2 across{std::cos(baseDeg * Mathf::Deg2Rad - Mathf::PI / 2), std::sin(baseDeg * Mathf::Deg2Rad - Mathf::PI / 2)};
      p.position = origin + across * (k * shapeRadius * (Random01() * 2 - 1));
    }
  } else {
    p.position = origin;
  }
  p.velocity = dir * (k * pick(startSpeed));
  // The floor keeps Draw's age / lifetime from dividing by zero.
  p.lifetime = std::max(1e-3f, pick(startLifetime));
  p.size = std::max(0.f, k * pick(startSize));
  p.rotation = pick(startRotation);
  particles_.push_back(p);
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime); }

void ParticleSystem::Simulate(float dt) {
  // With scaled time stopped, particles freeze in place and nothing is emitted.
  if (dt <= 0) return;
  if (playing_) {
    float dur = std::max(1e-3f, duration);
    float active = dt;
    // A one-shot emits only for the part of the step inside its duration: at 0.9 of 1 second, a
    // 0.25 step counts as 0.1.
    if (!loop && cycleTime_ + dt > dur) active = std::max(0.f, dur - cycleTime_);
    emitDebt_ += std::max(0.f, rateOverTime) * active;
    int n = static_cast<int>(emitDebt_);
    // The fraction carries over, so low rates still emit: 10 per second at 60 steps per second
    // adds about 0.17 a step, or a particle roughly every sixth step.
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    cycleTime_ += dt;
    if (cycleTime_ >= dur) {
      if (loop)
        cycleTime_ = std::fmod(cycleTime_, dur);
      else
        playing_ = false;
    }
  }
  const Vector2 g = Vector2{0, -9.81f} * (gravityModifier * LayerScale());
  // Particles spawned above are also advanced by the full dt. Velocity is updated before position,
  // so gravity already acts on this step's movement.
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Dead particles leave the pool; its capacity is kept for the next ones.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
}

void ParticleSystem::Draw(const WorldView& view) {
  if (particles_.empty()) return;
  std::shared_ptr<Sprite> own;
  const Sprite* sp = sprite.get();
  if (!sp && texture) {
    // own keeps the temporary sprite alive while sp points into it.
    own = Sprite::Create(texture->name(), texture);
    sp = own.get();
  }
  if (!sp) {
    own = DefaultDot();
    sp = own.get();
  }
  if (!sp || !sp->texture) return;
  const Texture& tex = *sp->texture;
  float u0 = sp->rect.x / tex.width(), u1 = (sp->rect.x + sp->rect.width) / tex.width();
  float v0 = sp->rect.y / tex.height(), v1 = (sp->rect.y + sp->rect.height) / tex.height();
  // The buffers keep their capacity between calls, so steady drawing needs no new allocations.
  thread_local std::vector<Vertex2D> verts;
  thread_local std::vector<int> idx;
  verts.clear();
  idx.clear();
  float maxPixels = 0;
  for (const auto& p : particles_) {
    // Simulate erases particles once age reaches lifetime, so t stays below 1.
    float t = p.age / p.lifetime;
    Color c = startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
    if (c.a <= 0.002f) continue;
    float half = 0.5f * p.size * Mathf::LerpUnclamped(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
    if (half <= 0) continue;
    maxPixels = std::max(maxPixels, half * 2 * view.pixelsPerUnit);
    float cs = std::cos(p.rotation * Mathf::Deg2Rad) * half, sn = std::sin(p.rotation * Mathf::Deg2Rad) * half;
    Vector2 ax{cs, sn}, ay{-sn, cs};
    int base = static_cast<int>(verts.size());
    Vector2 corners[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay};
    // v1 goes with the bottom corners because texture rows count from the top while positions have
    // y up.
    Vector2 uvs[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    for (int k = 0; k < 4; ++k) verts.push_back({view.worldToScreen.Apply(corners[k]), c, uvs[k]});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (verts.empty()) return;
  // One level serves the whole batch, chosen for the largest particle so that it isn't drawn from
  // too small a copy.
  int level = render::PickLevel(tex, std::min(sp->rect.width, sp->rect.height), maxPixels);
  render::DrawTriangles(&tex, verts, idx, level);
}

}  // namespace zorbly
