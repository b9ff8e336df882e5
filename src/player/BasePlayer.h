#pragma once
// The two halves of the ball: a controller (how taps move it; carries the rigid body and the
// collider) and a visual (how it looks). Game modes swap the controller and keep the visual.
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace zorbly {

class Rigidbody2D;
class Sprite;
class Texture;

class BaseVisualPlayer : public Component {
 public:
  virtual void ActivateVisualPlayer() = 0;
  virtual void DeactivateVisualPlayer() = 0;
  virtual void PlayDeathAnimation() = 0;
  virtual void ChangeSkin(const std::shared_ptr<Sprite>& _newSkin, const std::shared_ptr<Texture>& _newTexture,
                          Color _newColor) = 0;
  virtual void PlayRespawnAnimation() = 0;
};

class BasePlayer : public Component {
 public:
  Ref<BaseVisualPlayer> visual;
  // The rigid body of this object, looked up on creation.
  Ref<Rigidbody2D> rb;

  virtual void ActivatePlayer() = 0;
  virtual void DeactivatePlayer() = 0;
  virtual void EnterIdleState() = 0;
  virtual void ExitIdleState() = 0;
  virtual void RegisterToEvents() = 0;
  virtual void UnregisterToEvents() = 0;
  virtual void OnTap() {}
  // Whether the last tap that jumped may score (the three-point rule); true where no such rule.
  virtual bool CanScore() const { return true; }

  // Makes the visual a child placed at the controller's centre.
  void AttachVisual(BaseVisualPlayer* _visual);
  // Unparents the visual, keeping its world placement; nothing without a visual.
  void DetachVisual();

  void Awake() override;
};

}  // namespace zorbly
