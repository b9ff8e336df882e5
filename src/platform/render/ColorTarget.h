#pragma once
// Anything with a tint that animations and effects may drive (sprites, UI images, texts).
#include "platform/scene/Math.h"

namespace zorbly {

class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color c) = 0;
};

}  // namespace zorbly
