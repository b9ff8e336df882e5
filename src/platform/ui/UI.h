#pragma once
// The UI event system and the UI's entry points for game code and automation.
//
// Each frame, in EnginePhase::Input (after the touches are made), the UI lays out every
// active canvas and then sends pointer events: a press goes to the topmost raycast-target
// graphic under the pointer (canvases by sortingOrder, then hierarchy order, later siblings
// on top), handled by the first pointer handler on it or its parents; a click fires when the
// pointer is released over the same handler it pressed. Moving past the drag threshold
// inside a drag handler (a ScrollRect) turns the press into a drag and cancels the click.
#include <string>
#include <vector>

#include "platform/scene/Math.h"

namespace zorbly {

class Canvas;
class Component;
class Graphic;
class InputField;
class Button;

class UI {
 public:
  // The screen the canvases fit, in pixels: the open display's size; else the size set here
  // (tests and tools without a display); else the reference 750 x 1334.
  static void SetScreenSize(int width, int height);  // 0 x 0 clears it
  static Vector2 ScreenSize();

  // Hooks the UI into the frame loop (again after Engine::Reset); canvases call it.
  static void EnsureInstalled();

  // True when a raycast-target UI element is under the screen point (pixels, y up). Game code
  // that reacts to taps asks this to leave taps on buttons alone.
  static bool IsPointerOverElement(Vector2 screenPos);
  // The same for any touch of this frame.
  static bool IsPointerOverElement();
  // The topmost raycast-target graphic under the point, or nullptr.
  static Graphic* Raycast(Vector2 screenPos);

  // Automation: clicks the active, interactable, on-screen button whose object name is
  // `name` or whose path ("/Canvas/MainPage/PlayButton") ends with it, through the real
  // pointer path: queues Input::PointerDown at its centre and the PointerUp (touch 0),
  // which the input layer delivers one frame later. The click fires in the input phase of
  // the second frame after this call, so the caller steps two frames. False, with a message
  // in `error`, when no button qualifies or another element covers it.
  static bool PressButton(const std::string& name, std::string* error = nullptr);
  // A name PressButton can look for: an object name, or a path of whole object names
  // ("Level05/PlayButton", "/Canvas/UIManager/…"); false when a part between slashes is empty.
  static bool IsWellFormedButtonName(const std::string& name);
  // An object path that `name` picks out: the same full path when `name` starts with "/", else
  // a path ending in "/" + name.
  static bool PathEndsWith(const std::string& path, const std::string& name);
  // Paths of the buttons PressButton could press now, in draw order (for messages).
  static std::vector<std::string> FindButtons();

  // Root canvases of the active scene in draw order (bottom first).
  static std::vector<Canvas*> RootCanvases();

  // Text entry: the field that has focus, and the way typed text reaches it.
  static InputField* focusedField();
  static void SetFocus(InputField* field);  // nullptr: none
  static void SendTextInput(const std::string& text, int key = 0);

  // Pointer travel (canvas units) before a press inside a scroll view becomes a drag.
  static float dragThreshold;

  // The UI pass and the event pass (the frame loop runs them; tools and tests may too).
  static void UpdateLayout();
  static void ProcessPointers();
  // Forgets pointer and focus state (tests).
  static void Reset();
};

}  // namespace zorbly
