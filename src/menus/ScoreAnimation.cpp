#include "menus/ScoreAnimation.h"

#include <string>

#include "platform/ui/Graphic.h"

namespace zorbly {

void ScoreAnimation::Awake() { timeDist = timeDelay - minDelay; }

void ScoreAnimation::Write(int value) {
  if (Text* t = scoreText.get()) t->text = std::to_string(value);
}

void ScoreAnimation::IncreaseScore(int _from, int _to) {
  if (_from >= _to) return;
  StopRoutine("CountUp");
  counting_ = false;
  // A hidden label cannot run a routine; it shows the final value when it comes back.
  if (!gameObject || !gameObject->activeInHierarchy()) {
    Write(_to);
    return;
  }
  StartRoutine("CountUp", CountUp(_from, _to));
}

Routine ScoreAnimation::CountUp(int _from, int _to) {
  counting_ = true;
  const float span = static_cast<float>(_to - _from);
  for (int i = _from; i <= _to; ++i) {
    Write(i);
    // The first value waits nothing; the wait grows evenly to timeDelay at the last one.
    float wait = timeDelay - (static_cast<float>(_to - i) / span) * (timeDist + minDelay);
    co_await WaitSeconds(wait > 0 ? wait : 0);
  }
  counting_ = false;
}

static const bool kScoreAnimationRegistered =
    RegisterComponent<ScoreAnimation>("ScoreAnimation", [](FieldList<ScoreAnimation>& f) {
      f.Add("minDelay", &ScoreAnimation::minDelay);
      f.Add("timeDelay", &ScoreAnimation::timeDelay);
      f.Add("scoreText", &ScoreAnimation::scoreText);
    });

}  // namespace zorbly
