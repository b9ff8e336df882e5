#pragma once
// The outermost render backends: a real window (SDL_Renderer, accelerated with a software
// fallback) or an offscreen surface (headless: no video device, no DISPLAY needed). Either way
// the same render pass draws the frame with the engine's own rasteriser; a window presents that
// frame through a streaming texture, so it shows exactly what headless screenshots show.
//
// The window itself and its event pump are platform/window/Window.h; the display opens and closes
// that window. Opening a display hooks the engine: the window's pump on EnginePhase::Events
// (window only) and the render pass on EnginePhase::Render. Engine::Reset() drops every hook;
// call AttachToEngine() again after it (tests do).
#include <cstdint>
#include <string>
#include <vector>

namespace zorbly {

class Display {
 public:
  // Portrait, resizable, high-DPI aware; vsync off (the engine paces itself). False (logged)
  // when SDL cannot make a window or any renderer.
  static bool OpenWindow(int width = 450, int height = 800, const char* title = "Zorbly");
  static bool OpenHeadless(int width = 750, int height = 1334);
  // A new screen size: the window asks for it (the size change arrives as a window event, as
  // when the player drags the window's edge); headless, the offscreen frame is made anew at once.
  // False (logged) when nothing is open or the size cannot be had.
  static bool Resize(int width, int height);
  static void Close();
  static bool isOpen();
  static bool headless();

  // Re-adds the event and render hooks (after Engine::Reset); harmless when already attached.
  static void AttachToEngine();
  static void DetachFromEngine();

  // The render pass (what the Render hook runs): world, overlay passes, screen effects,
  // present. Callable directly by tools that draw without stepping a frame.
  static void RenderFrame();

  // PNG of the last rendered frame; false (logged) when nothing is open or the write fails.
  static bool SaveScreenshot(const std::string& path);
  // The last rendered frame as RGBA bytes, top row first. False when nothing is open.
  static bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
};

}  // namespace zorbly
