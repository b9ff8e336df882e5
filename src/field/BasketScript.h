#pragma once
// Baskets: a hoop trigger (BasketScript) that scores when the ball drops through it from its
// upper side, solid rims (RimScript) that spoil a perfect shot, and the one burst effect of the
// scene (BasketExplosion).
#include <memory>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace zorbly {

class Animation;
class Collider2D;
class ParticleSystem;
class Texture;

class BasketScript : public Component {
 public:
  Ref<GameObject> player;  // the ball that last touched the rim, while it stays near
  Ref<Animation> anim;
  Ref<Collider2D> collider;
  int DistanceFromPlayerToReset = 2;
  std::vector<Ref<Animation>> ObjectsToAnimate;
  std::vector<Ref<GameObject>> ObjectsToHide;
  std::shared_ptr<Texture> explosionMat;  // only its presence matters: the rim burst texture
  bool Perfect = true;
  bool fromAbove = false;

  void OnRimTouch(GameObject* _player);
  void Pass();
  // Clockwise angle in [0, 360) from the basket's up to the direction of the ball.
  static float GetDirectionsAngle(Vector2 basketUp, Vector2 ballBasketDir);
  // Lower side: strictly between 90 and 270 degrees.
  static bool IsLowerSide(float angle) { return angle > 90 && angle < 270; }

  void Awake() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

 private:
  float AngleTo(const GameObject& ball) const;
};

class RimScript : public Component {
 public:
  Ref<BasketScript> baset;
  void OnCollisionEnter2D(const Collision2D& c) override;
};

class BasketExplosion : public Component {
 public:
  Ref<ParticleSystem> explodeParticle;
  Ref<ParticleSystem> particleRender;
  std::shared_ptr<Texture> defaultExplosionTex;

  void OnRimExplode(Vector3 _explodePosition, const std::shared_ptr<Texture>& _dieTex);
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace zorbly
