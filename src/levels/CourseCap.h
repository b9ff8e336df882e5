#pragma once
// Side walls and a lid behind the course. The course's own walls belong to its layers, and
// the layers the ball has left behind are destroyed; a ball tapped back up past the oldest
// live layer would otherwise fly out of the course sideways. The cap stands on the side the
// course does not grow to, right against the oldest live layer (against y = 0 before the first
// one goes), and follows the loader's direction.
//
// It also watches the ball: a ball in play that is nevertheless outside the course (past the
// side walls, past the lid, or beyond the far end of a course that has stopped growing) dies
// the ordinary death, so the run ends and its coins are kept as after any death.
#include "platform/scene/Reflection.h"

namespace zorbly {

class LayerPrefab;
class LevelLoader;

class CourseCap : public Component {
 public:
  Ref<LevelLoader> loader;  // the course it caps; none: the loader on the parent
  float height = 24;        // extent of the cap along the course axis
  float halfWidth = 4.2f;   // inner faces of the side walls, the same in every layer and in the cap
  float wallThickness = 0.5f;
  float farMargin = 2;      // how far past the far edge of the course a ball may fall

  void Awake() override;
  void LateUpdate() override;

  // Where the course begins now: the near edge of the oldest live layer, or y = 0.
  float NearEdge() const;
  // True when a ball centred at `p` is no longer inside the course.
  bool IsOutside(Vector2 p) const;

 private:
  void Place(float dir, float nearEdge);
  void CheckBall();
  LayerPrefab* LayerNearest(float y) const;
  float placedFor_ = 0;  // the direction the cap was placed for (0: not yet)
  float placedAt_ = 0;   // the near edge it was placed against
};

}  // namespace zorbly
