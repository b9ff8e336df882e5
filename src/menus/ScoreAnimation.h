#pragma once
// A label that counts a number up one step at a time, slowing towards the end.
#include "platform/scene/Reflection.h"

namespace zorbly {

class Text;

class ScoreAnimation : public Component {
 public:
  ScoreAnimation() = default;

  float minDelay = 0.03f;
  float timeDelay = 0.05f;
  float timeDist = 0;  // timeDelay - minDelay, computed on creation
  Ref<Text> scoreText;

  // Counts from _from to _to (both shown); nothing happens unless _from < _to. A count-up
  // already running is replaced.
  void IncreaseScore(int _from, int _to);
  bool counting() const { return counting_; }

  void Awake() override;

 private:
  Routine CountUp(int _from, int _to);
  void Write(int value);
  bool counting_ = false;
};

}  // namespace zorbly
