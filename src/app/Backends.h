#pragma once
// The outermost backends the program opens (display, audio) and the pieces of them that the
// automation driver uses, behind one small seam so the runner does not care which exist.
#include <string>

namespace zorbly::Backends {

// Headless: an offscreen surface of width x height. Windowed: a window of that size. False
// (with `why`) when it cannot be opened.
bool OpenDisplay(bool headless, int width, int height, std::string& why);
void CloseDisplay();
bool DisplayOpen();
// The size input positions refer to (the drawable in pixels once a display is open).
void ScreenSize(int& width, int& height);
bool SaveScreenshot(const std::string& path, std::string& why);
// A new screen size (a window asks for it; headless it is there for the next frame).
bool ResizeDisplay(int width, int height, std::string& why);

bool OpenAudio(bool headless, std::string& why);
void CloseAudio();

// Clicks the active, interactable button named `name` (object name or path suffix) through
// the pointer path. False with `why` when there is none.
bool PressButton(const std::string& name, std::string& why);

}  // namespace zorbly::Backends
