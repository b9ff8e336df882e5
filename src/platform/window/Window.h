#pragma once
// The game's window and its event pump. Opening the window starts SDL's video and event systems;
// the pump turns window events into pointer changes and back presses for Input, quit and
// pause/resume for the engine, and typed text for the UI's input field. Drawing into the window
// (its renderer, the frame, presenting) belongs to the display (platform/render/Display.h),
// which opens and closes the window.
//
// While attached, PumpEvents runs on EnginePhase::Events, as physics, animation and drawing run
// on theirs. Engine::Reset() drops every hook; Display::AttachToEngine() re-adds this one.
#include <functional>
#include <string>

struct SDL_Window;

namespace zorbly {

// Keys the text input handler gets besides typed text.
enum TextInputKey : int { kTextKeyNone = 0, kTextKeyBackspace = 8, kTextKeyReturn = 13 };

// Where window points land in the screen's pixels: the drawable size and pixels per point.
struct WindowPixels {
  int width = 0, height = 0;
  float dpi = 1;
};

class Window {
 public:
  // Starts video and events and opens a resizable, high-DPI aware window. `pixels` is asked for
  // the screen's size before each pump and again when the window's size changes (the display
  // reads its renderer's output). Null (logged) when SDL cannot start or make the window.
  static SDL_Window* Open(int width, int height, const char* title, std::function<WindowPixels()> pixels);
  static void Close();
  static bool isOpen();
  static SDL_Window* handle();  // null when closed

  // Hooks PumpEvents on EnginePhase::Events; harmless when already attached.
  static void AttachToEngine();
  static void DetachFromEngine();

  // Window events to Input, the engine (quit, pause/resume) and the text handler.
  static void PumpEvents();

  // Typed text (key = kTextKeyNone) and backspace/return presses (text empty), for the UI's
  // input field. Empty function: none.
  static void SetTextInputHandler(std::function<void(const std::string& text, int key)> handler);
  // Shows/hides the platform's text entry (on-screen keyboard where there is one).
  static void StartTextInput();
  static void StopTextInput();
};

}  // namespace zorbly
