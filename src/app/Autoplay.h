#pragma once
// The game's built-in player (--autoplay): it presses play on the main page, plans its taps on
// the live state of the ball, the next basket and what ray casts show of the course around the
// ball, takes every second continue offer when a video is ready, and goes home from the
// game-over page to start again.
// It drives the game only through the touch input and the buttons a player would use, so it
// doubles as the demo, the soak driver and the benchmark driver.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Object.h"

namespace zorbly {

class BasketScript;
class Collider2D;
class LevelButton;
struct TapControls;
struct CourseView;

class Autoplay {
 public:
  Autoplay();
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // Once before every frame. Touches it makes reach the game in that frame.
  void Step();

  const std::vector<int>& scores() const { return scores_; }  // one per finished run
  int taps() const { return taps_; }

 private:
  void OnMenu(int page);
  void Play();
  void RunEnded(int score);
  // The controller's tap: a touch, or for a hold controller a finger held down and lifted.
  void Tap(const TapControls& controls);
  void PressScreen();
  void LiftFinger();

  int page_ = -1;
  int framesOnPage_ = 0;
  int framesSinceTap_ = 1000;
  bool inRun_ = false;
  bool sawAlive_ = false;
  int framesDead_ = 0;
  bool offerSeen_ = false;         // the continue offer of this death has been counted
  int offers_ = 0;                // continue offers seen
  int framesOnOffer_ = 0;
  int stalledFrames_ = 0;         // frames the offer has waited with no video coming
  int framesIdle_ = 0;            // frames the ball has waited on the tap hint
  int restingFrames_ = 0;
  float lowest_ = 1e30f;          // the lowest the ball has been in this run
  int framesSinceProgress_ = 0;   // frames since it last got lower
  int dropFrames_ = 0;            // frames left of letting the ball drop (taps only when it rests)
  int nextDropTap_ = 0;           // frames after a tap before the next one while it drops
  int secondTapIn_ = 0;           // frames to a second tap after one that got a resting ball off
  int framesTrapped_ = 0;         // frames since the ball last got lower (drops included)
  int trapped_ = 0, trappedSeen_ = 0;  // runs given up for a trapped ball, and those reported
  int holdLeft_ = 0;              // frames until the finger held down is lifted
  bool refused_ = false;          // a tap was refused for want of time or taps (since the budget ran out)
  Ref<BasketScript> aim_;         // the basket aimed at this frame
  std::vector<Ref<BasketScript>> givenUp_;  // baskets it got stuck aiming at, in this run
  Ref<Collider2D> target_;        // the obstacle steered at, once the run has gone on for long
  int framesOnTarget_ = 0;
  int blockedFrames_ = 0;         // frames it has seen no clear way to that obstacle
  std::vector<Ref<Collider2D>> missed_;  // obstacles it could not reach, in this run
  Ref<LevelButton> gate_;         // the button of the next gate down the course
  int framesOnGate_ = 0;
  bool gateAimed_ = false;        // the last plan was for getting through a gate
  bool hopAgain_ = false;         // the last hop along a gate went away from its button
  std::unique_ptr<CourseView> view_;  // what it last saw of the course around the ball
  unsigned random_ = 12345;       // its own generator: the game's draws stay as they are
  long long runStartFrame_ = 0;
  int taps_ = 0;
  std::vector<int> scores_;
  std::string lastError_;
};

}  // namespace zorbly
