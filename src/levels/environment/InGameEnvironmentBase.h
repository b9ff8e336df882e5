#pragma once
// Backdrop tiles: a skinnable tile (InGameEnvironmentBase) and a tile that follows a share of
// its target's movement (PercentageMovement, the parallax foreground walls).
#include <memory>

#include "platform/scene/Reflection.h"

namespace zorbly {

class Sprite;
class SpriteRenderer;

class InGameEnvironmentBase : public Component {
 public:
  // None: the renderer on this object.
  Ref<SpriteRenderer> spriteRenderer;

  virtual void Init(std::shared_ptr<Sprite> sprite, int sortId);
  SpriteRenderer* renderer() const;
};

class PercentageMovement : public InGameEnvironmentBase {
 public:
  float percentage = 0;   // share of the target's movement the tile follows
  Ref<Transform> target;  // the camera
  Vector3 startPosition;
  Vector3 delay;

  // Sorting order 2 whatever `sortId` says; restarts the parallax from where the tile is now.
  void Init(std::shared_ptr<Sprite> sprite, int sortId) override;
  // Runs after every frame's updates, so the camera has already moved.
  void LateUpdate() override;
};

}  // namespace zorbly
