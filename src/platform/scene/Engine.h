#pragma once
// The frame loop. One Frame() call advances one frame, in this order:
//  1 platform events (input, window, application pause/resume)
//  2 fixed steps due: FixedUpdate, one physics step, contact callbacks
//  3 touch state for the frame
//  4 Start, then Update
//  5 delayed calls, then routines waiting for a frame, seconds or a condition; animation
//  6 LateUpdate
//  7 rendering
//  8 routines waiting for the end of the frame
//  9 deferred destruction (then automation that looks at the finished frame)
#include <functional>
#include <memory>
#include <vector>

namespace zorbly {

class Scene;

// Each phase runs the hooks added to it, in the order they were added. Input's hook makes the
// frame's touches; code that reads them in the same phase attaches Input first (the UI does).
// Animation runs after Update and the routines, before LateUpdate.
enum class EnginePhase { Events, PhysicsStep, Input, Animation, Render, AfterFrame, Count };

class Engine {
 public:
  static Engine& Instance();

  // Headless runs advance exactly 1/60 s of real and game time per frame; windowed runs read
  // the wall clock and sleep the rest of each 1/targetFrameRate.
  enum class ClockMode { Fixed, Wall };
  void SetClockMode(ClockMode m) { clock_ = m; }
  ClockMode clockMode() const { return clock_; }
  int targetFrameRate = 60;
  bool vSyncCount = false;

  Scene* scene() const { return scene_.get(); }
  void SetScene(std::unique_ptr<Scene> s);  // becomes the active scene
  std::unique_ptr<Scene> TakeScene();

  using HookId = int;
  HookId AddHook(EnginePhase phase, std::function<void()> fn);
  void RemoveHook(HookId id);

  void Frame();
  // Sleeps what is left of the frame budget (windowed only).
  void Pace();

  // Takes effect in the next frame's event phase.
  void QueueApplicationPause(bool paused);
  bool applicationPaused() const { return paused_; }

  void RequestQuit(int exitCode = 0);
  bool quitRequested() const { return quit_; }
  int exitCode() const { return exitCode_; }

  // Back to a fresh state (tests): no scene, no hooks, time zeroed.
  void Reset();

 private:
  struct Hook {
    HookId id;
    std::function<void()> fn;
  };
  void RunHooks(EnginePhase p);
  std::unique_ptr<Scene> scene_;
  std::vector<Hook> hooks_[static_cast<int>(EnginePhase::Count)];
  HookId nextHook_ = 1;
  ClockMode clock_ = ClockMode::Fixed;
  double accumulator_ = 0;
  double lastWall_ = -1;
  double frameStartWall_ = 0;
  std::vector<bool> pendingPause_;
  bool paused_ = false;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace zorbly
