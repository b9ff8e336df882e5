#pragma once
// Frame and game time, as the frame loop advances it.
namespace zorbly {

struct Time {
  static inline float deltaTime = 0;            // scaled, capped at maximumDeltaTime
  static inline float unscaledDeltaTime = 0;
  static inline double time = 0;                // scaled seconds since start
  static inline double unscaledTime = 0;
  static inline double realtimeSinceStartup = 0;
  static inline float fixedDeltaTime = 1.0f / 60.0f;
  static inline float timeScale = 1;            // 0 pauses fixed steps and scaled waits
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline long long frameCount = 0;
  static inline bool inFixedTimeStep = false;

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = realtimeSinceStartup = 0;
    fixedDeltaTime = 1.0f / 60.0f;
    timeScale = 1;
    frameCount = 0;
    inFixedTimeStep = false;
  }
};

}  // namespace zorbly
