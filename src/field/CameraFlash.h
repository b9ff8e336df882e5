#pragma once
// On a full-screen UI image object: shows the image in `currentColor` and fades its alpha to
// nothing over `duration`, then hides the object.
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace zorbly {

class Image;
class ColorTarget;

class CameraFlash : public Component {
 public:
  Ref<Image> cameraFlash;  // none: any colour target on this object
  Color currentColor = Color::white();
  float duration = 1;
  double endTime = 0;  // game time at which the flash object hides
  float t = 0;         // 0..1 through the fade

  void Flash();
  void Update() override;

 private:
  ColorTarget* Target() const;
  void Paint(float alphaFactor);
};

}  // namespace zorbly
