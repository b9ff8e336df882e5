#pragma once
// Bursts and continuous streams of small sprites, simulated in world space on scaled time (in
// LateUpdate). Particles live in a pool of at most maxParticles that is reused, so memory stays
// flat however long the system runs.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/WorldRenderer.h"

namespace zorbly {

// A value picked uniformly between min and max for each particle. Scene data: a number, a
// pair [min, max] or {"min": a, "max": b}.
struct MinMax {
  float min = 1, max = 1;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
  constexpr bool operator==(const MinMax&) const = default;
};

template <>
struct FieldCodec<MinMax> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, MinMax& v, LoadContext& ctx);
};

ZORBLY_ENUM(ParticleShape, Cone, Circle)

class ParticleSystem : public WorldRenderer {
 public:
  // What a particle looks like: the sprite, else the texture, else a soft round dot.
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Texture> texture;

  float duration = 1;       // seconds of one emission cycle
  bool loop = true;
  bool playOnAwake = true;
  MinMax startLifetime{1};
  MinMax startSpeed{2};
  MinMax startSize{0.2f};   // world units
  MinMax startRotation{0};  // degrees
  Color startColor = Color::white();
  // Multiplies the start colour and size from birth to death.
  Color colorOverLifetimeStart = Color::white();
  Color colorOverLifetimeEnd = Color::white();
  float sizeOverLifetimeStart = 1;
  float sizeOverLifetimeEnd = 1;
  float gravityModifier = 0;  // times (0, -9.81)
  float rateOverTime = 10;    // particles per second while playing
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;      // cone: half-angle around the transform's up; circle: unused
  float shapeRadius = 0;      // particles start this far (at most) from the centre
  int maxParticles = 200;
  // On an object under a canvas: drawn by the UI in hierarchy order (over the graphics before
  // it, under the ones after), simulated in screen pixels with speeds, sizes, radius and
  // gravity in canvas units, so a burst keeps its look at every screen size.
  bool uiLayer = false;

  ParticleSystem() = default;

  // Starts the emission cycle (continuing if already playing).
  void Play();
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  // Playing, or still has live particles.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Capacity held by the pool (for memory checks).
  size_t poolCapacity() const { return particles_.capacity(); }

  void Awake() override;
  void LateUpdate() override;
  void Draw(const WorldView& view) override;
  bool DrawnByUI() const override { return uiLayer; }

  // Advances by dt seconds (what LateUpdate does with Time::deltaTime).
  void Simulate(float dt);

 private:
  struct Particle {
    Vector2 position, velocity;
    float age = 0, lifetime = 1;
    float size = 1, rotation = 0;
  };
  float Random01();
  void SpawnOne();
  // Canvas units to pixels for a UI-layer system (1 otherwise).
  float LayerScale() const;
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 0;
};

}  // namespace zorbly
