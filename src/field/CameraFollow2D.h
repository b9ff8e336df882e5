#pragma once
// On the main camera: sizes the orthographic view to the screen, follows the ball vertically
// with a dead zone between two border markers and an eased catch-up, and fades the blur
// behind the game-over page.
#include <climits>

#include "platform/scene/AnimationCurve.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace zorbly {

class Rigidbody2D;

// The camera's blur: on/off and a size in the engine's blur amount (0..1).
struct CameraBlur {
  bool enabled = false;
  float blurSize = 0;
  int overlayOrder = 0;  // overlay passes ordered at or above this stay sharp (the pages)
  void Apply() const;    // hands the state to the render pass
};

class CameraFollow2D : public Component {
 public:
  CameraFollow2D() = default;

  Ref<Transform> upperBorder;
  Ref<Transform> lowwerBorder;
  AnimationCurve animCurve;
  Ref<Rigidbody2D> target;
  float percentageIncrease = 0.1f;
  float currentPercentage = 0;
  float nextYPosition = 0;  // the camera's y at creation until the ball first leaves the dead zone
  CameraBlur blur;
  float currentTime = 0;
  float blurStartTime = 1;
  float blurCloseTime = 1;
  float blurMaxValue = 1;
  int blurOverlayOrder = 0;
  float targetWidth = 750;
  float pixelsToUnits = 65;

  void AttachTarget(Rigidbody2D* newTarget, Vector3 cameraStartPos);
  void DetachTarget(Vector3 cameraStartPos);
  void StartBlur();
  void StopBlur();
  bool blurFadingIn() const;
  bool blurFadingOut() const;

  // Half the view height for a screen of w x h pixels; falls back to the reference screen
  // when the size is unknown.
  static float OrthographicSizeFor(int w, int h, float targetWidth = 750, float pixelsToUnits = 65);
  // Sizes the camera on this object to the current screen: on creation, and again at the start
  // of the frame after the screen's size changes (a resized window).
  void FitToScreen();

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  Routine BlurIn();
  Routine BlurOut();
  void SetBlurSize(float s);
  void ResetFollow();

  RoutineHandle fadeIn_;
  RoutineHandle fadeOut_;
  // Each fade keeps its own clock: a fade-out started during a fade-in must not run at twice
  // the speed or be cut short when the fade-in ends.
  float inTime_ = 0;
  float outTime_ = 0;
  bool bordersReported_ = false;
  int fittedWidth_ = -1, fittedHeight_ = -1;  // the screen the view was last sized for
};

}  // namespace zorbly
