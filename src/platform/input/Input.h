#pragma once
// The touch view of input. Pointer changes are fed in by the window's event pump (mouse button
// 0 as touch 0, finger events as real touches, the space key as a tap) and by automation, and
// become this frame's touches in the input phase of the frame: Input hooks BeginFrame on
// EnginePhase::Input, as physics, animation and drawing hook their phases. The platform's back
// action (Escape on a keyboard, the back key where a device has one, the script's `back`) is a
// key state of its own.
#include <vector>

#include "platform/scene/Math.h"

namespace zorbly {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin bottom-left like the screen's world mapping
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static int touchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool multiTouchEnabled;
  // Mouse-style queries over touch 0 / any touch, for UI code.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mousePosition();

  // Feeding: positions in pixels with y up (0 at the bottom of the screen).
  static void PointerDown(int id, Vector2 pos);
  static void PointerMove(int id, Vector2 pos);
  static void PointerUp(int id, Vector2 pos);
  static void CancelAll();

  // Back: fed by the backend, seen by the game as GetBackDown() during the one frame after.
  // Presses fed between two frames count once.
  static void PressBack();
  static bool GetBackDown();

  // Turns the fed changes into this frame's touches; runs once per frame in the input phase.
  static void BeginFrame();
  // Hooks BeginFrame on EnginePhase::Input unless it is hooked already. Feeding hooks it too;
  // code that reads touches from its own input-phase hook calls this before adding that hook,
  // so the touches are made before it looks. Engine::Reset() drops the hook with the others.
  static void AttachToEngine();
  static void Reset();
};

}  // namespace zorbly
