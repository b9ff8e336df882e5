#pragma once
// The ball's look: DefaultVisual drives a list of Ball parts (sprite, death burst, trail,
// respawn clip); DoublePairVisual also turns two halves.
#include <memory>
#include <vector>

#include "player/BasePlayer.h"

namespace zorbly {

class Animation;
class ParticleSystem;
class SpriteRenderer;
class TrailRenderer;

class Ball : public Component {
 public:
  Ref<GameObject> ball;                 // shows the ball's sprite
  Ref<SpriteRenderer> ballRenderer;
  Ref<GameObject> dieFx;                // the death burst's object
  Ref<ParticleSystem> dieFxRenderer;    // draws the burst; its texture is the skin's
  Ref<Animation> anim;                  // optional: the "RespawnBall" clip
  Ref<TrailRenderer> trail;

  void ResetBall();
  void PlayDeath();
  void ChangeSkin(const std::shared_ptr<Sprite>& _newSkin, const std::shared_ptr<Texture>& _newTexture, Color _newColor);
  void PlayRespawn();
};

class DefaultVisual : public BaseVisualPlayer {
 public:
  std::vector<Ref<Ball>> balls;

  void ActivateVisualPlayer() override;
  void DeactivateVisualPlayer() override;
  void PlayDeathAnimation() override;
  void ChangeSkin(const std::shared_ptr<Sprite>& _newSkin, const std::shared_ptr<Texture>& _newTexture,
                  Color _newColor) override;
  void PlayRespawnAnimation() override;
};

class DoublePairVisual : public DefaultVisual {
 public:
  Ref<Transform> leftTr;
  Ref<Transform> rightRt;

  // Turns each half about its own z axis by its speed (degrees per second) times the frame.
  void Rotate(float _leftSpeed, float _rightSpeed);
};

}  // namespace zorbly
