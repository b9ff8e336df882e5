#pragma once
// Shakes the main camera with smooth noise when the ball dies.
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace zorbly {

class PerlinShake : public Component {
 public:
  PerlinShake() = default;

  float duration = 0.5f;   // seconds
  float speed = 1;         // how fast the noise is walked
  float magnitude = 0.1f;  // largest offset, world units
  bool test = false;       // set to shake on the next frame

  void PlayShake();
  bool shaking() const { return shaking_; }

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  Routine Shake();
  void Restore();

  bool shaking_ = false;
  Ref<Transform> shaken_;  // the camera being shaken
  Vector3 origin_;         // its local position before the shake
};

}  // namespace zorbly
