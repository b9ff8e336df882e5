#include "field/PerlinShake.h"

#include <algorithm>

#include "core/EventManager.h"
#include "field/SimplexNoise.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/render/Camera.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<PerlinShake>("PerlinShake", [](FieldList<PerlinShake>& f) {
  f.Add("duration", &PerlinShake::duration);
  f.Add("speed", &PerlinShake::speed);
  f.Add("magnitude", &PerlinShake::magnitude);
  f.Add("test", &PerlinShake::test);
  f.Method("PlayShake", &PerlinShake::PlayShake);
});
}  // namespace

void PerlinShake::Start() {
  EventManager::Instance().onPlayerDeath.Add(this, &PerlinShake::PlayShake);
}

void PerlinShake::Update() {
  if (test) {
    test = false;
    PlayShake();
  }
}

void PerlinShake::PlayShake() {
  StopAllRoutines();
  // A shake cut short leaves the camera off its place; the new one starts from the place the
  // first one found, so deaths in a row never walk the camera away.
  StartRoutine(Shake());
}

void PerlinShake::OnDisable() {
  // Routines stop with the object; the camera must not stay displaced.
  Restore();
}

void PerlinShake::Restore() {
  if (!shaking_) return;
  if (Transform* t = shaken_.get()) t->SetLocalPosition(origin_);
  shaking_ = false;
  shaken_.reset();
}

Routine PerlinShake::Shake() {
  Camera* cam = Camera::main();
  if (!cam) {
    Log::Error("PerlinShake: no main camera to shake");
    Restore();
    co_return;
  }
  Transform* t = cam->transform();
  if (shaking_ && shaken_.get() != t) Restore();  // the main camera changed mid-shake
  if (!shaking_) {
    // Local position, restored bit for bit (a world round trip through a parent could drift).
    origin_ = t->localPosition();
    shaken_ = t;
    shaking_ = true;
  }
  const float start = Random::Range(-1000.f, 1000.f);
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += Time::deltaTime;
    float p = elapsed / duration;
    float damping = std::clamp(p * 2 - 1, 0.f, 1.f);  // full strength for the first half
    double x = start + p * speed;
    float nx = SimplexNoise::Noise01(x, 0, 0);
    float ny = SimplexNoise::Noise01(0, x, 0);
    Transform* cur = shaken_.get();
    if (!cur) {
      shaking_ = false;
      co_return;
    }
    cur->SetLocalPosition(origin_ + Vector3{(nx * 2 - 1) * (1 - damping) * magnitude,
                                            (ny * 2 - 1) * (1 - damping) * magnitude, 0});
    co_await NextFrame();
  }
  Restore();
}

}  // namespace zorbly
