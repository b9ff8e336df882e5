#pragma once
// A star image with two states, switched by operations bound in scene data.
#include "platform/scene/Reflection.h"

namespace zorbly {

class UIStar : public Component {
 public:
  Ref<GameObject> inactiveStar;
  Ref<GameObject> activeStar;

  void ActivateStar();
  void DeactivateStar();
};

}  // namespace zorbly
