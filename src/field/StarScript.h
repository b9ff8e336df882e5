#pragma once
// Small play-field pieces: a collectible star and a vortex that swallows obstacles.
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace zorbly {

class Animation;
class Collider2D;

class StarScript : public Component {
 public:
  Ref<Animator> StarAnimator;
  Ref<Animation> collectAnimation;
  Ref<Collider2D> col;
  // The ball entering the star's trigger collects it.
  bool collectOnBallEnter = true;

  void CollectStar();
  void SetController(AnimatorControllerPtr controller);

  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  Routine DestroyWhenCollected();
};

class Vortex : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D& c) override;
};

}  // namespace zorbly
