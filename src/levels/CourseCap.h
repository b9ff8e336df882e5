#pragma once
// Side walls and a lid beyond the start of the course. Courses begin at y = 0 and grow away
// from it; a ball tapped back past the start would otherwise fly out of the course sideways.
// The cap sits on the side the course does not grow to and follows the loader's direction.
#include "platform/scene/Reflection.h"

namespace zorbly {

class LevelLoader;

class CourseCap : public Component {
 public:
  Ref<LevelLoader> loader;  // the course it caps; none: the loader on the parent
  float height = 24;        // extent of the cap along the course axis

  void Awake() override;
  void LateUpdate() override;

 private:
  void Place();
  float placedFor_ = 0;  // the direction the cap was placed for (0: not yet)
};

}  // namespace zorbly
