#pragma once
// A course element that bursts into fragments when the ball enters its trigger; the fragments
// fly apart, shrink to nothing over `fragmentLifeTime` and are removed.
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class SpriteShatter;
class ExplosionForce;

class ExplodingLayers : public Component {
 public:
  ExplodingLayers() = default;

  Ref<SpriteShatter> explosion;
  Ref<ExplosionForce> explForce;
  Ref<GameObject> originalObj;  // centre of the explosion; none: this object
  std::vector<Ref<GameObject>> fragments;
  float fragmentLifeTime = 1;
  bool isLerping = false;
  double timeStartedLerping = 0;
  Vector3 startScale{1, 1, 0};

  void OnTriggerEnter2D(Collider2D* other) override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // The burst itself (what a ball entering the trigger does).
  void Explode();
};

}  // namespace zorbly
