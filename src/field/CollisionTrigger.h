#pragma once
// On the ball: reacts to everything it touches. Solid contacts play sounds, count wall hits and
// kill the ball on obstacles; trigger zones finish the level, press course buttons, wake up
// animations, show the double-tap hint and mark three-point zones.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace zorbly {

class AudioSource;

class CollisionTrigger : public Component {
 public:
  AudioClipPtr rimSound;
  AudioClipPtr platformSound;
  AudioClipPtr trampoulineSound;
  // Walls play this one when it is set, else platformSound.
  AudioClipPtr wallSound;
  Ref<AudioSource> audioSource;
  float doubleTapTimer = 0;
  int timerBound = 6;
  int timerFirstTimeBound = 1;
  int timesToHide = 4;
  int timesCurrentSession = 2;
  int timerCurrentSessioncounter = 0;
  float timeLastHitWall = 0;
  int currentTimerBound = 0;
  float currenTime = 0;

  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& c) override;
  void OnTriggerEnter2D(Collider2D* zone) override;
  void OnTriggerStay2D(Collider2D* zone) override;
  void OnTriggerExit2D(Collider2D* zone) override;
  void OnApplicationPause(bool paused) override;

 private:
  void Play(const AudioClipPtr& clip);
  void WallEvent();
  bool InGameScene() const;
  // The three-point zone rules apply: the game scene's run or the test scene's descriptor.
  bool ThreePointRun() const;
  // The flappy controller's inside flag, in a flappy run (the game's or the test scene's).
  void SetFlappyInside(bool inside);
};

// A course button zone (tag "Button"): the ball opens the way once.
class LevelButton : public Component {
 public:
  std::vector<Ref<GameObject>> ObjectsToHide;
  void OnBallEnter();
};

}  // namespace zorbly
