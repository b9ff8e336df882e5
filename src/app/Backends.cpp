/*
 * Forwards display, audio, screenshot and button calls to the platform layer and turns failures
 * into a text the caller can show. Display calls that can fail run inside a wrapper that listens
 * to the log, so the platform's own error line becomes the reason. The requested size is
 * remembered for when no display can report one.
 */
#include "app/Backends.h"

#include <string_view>

#include "platform/audio/AudioSystem.h"
#include "platform/io/Log.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UI.h"

namespace zorbly::Backends {

namespace {

int gWidth = 0, gHeight = 0;

// The last error line logged while `fn` runs, so a failure message can say why.
template <class F>
bool WithReason(std::string& why, F&& fn) {
  std::string last;
  int sink = Log::AddSink([&last](bool isError, std::string_view line) {
    // The view owns no text, so the line is copied; a later error replaces an earlier one.
    if (isError) last = std::string(line);
  });
  bool ok = fn();
  // The sink writes to the local `last`, so it must be gone before this function returns.
  Log::RemoveSink(sink);
  // A reason `fn` wrote itself wins over the logged line.
  if (!ok && why.empty()) why = last;
  return ok;
}

}  // namespace

bool OpenDisplay(bool headless, int width, int height, std::string& why) {
  gWidth = width;
  gHeight = height;
  bool ok = WithReason(why, [&] {
    return headless ? Display::OpenHeadless(width, height) : Display::OpenWindow(width, height, "Zorbly");
  });
  if (ok) UI::SetScreenSize(0, 0);  // the display's size from now on
  return ok;
}

void CloseDisplay() { Display::Close(); }
bool DisplayOpen() { return Display::isOpen(); }

void ScreenSize(int& width, int& height) {
  // A display that is open but still reports width 0 also falls through to the requested size.
  if (Display::isOpen() && Screen::width() > 0) {
    width = Screen::width();
    height = Screen::height();
    return;
  }
  width = gWidth;
  height = gHeight;
}

bool SaveScreenshot(const std::string& path, std::string& why) {
  if (!Display::isOpen()) {
    why = "no display is open";
    return false;
  }
  return WithReason(why, [&] { return Display::SaveScreenshot(path); });
}

bool ResizeDisplay(int width, int height, std::string& why) {
  if (!Display::isOpen()) {
    why = "no display is open";
    return false;
  }
  return WithReason(why, [&] { return Display::Resize(width, height); });
}

// Returns true on both paths and leaves `why` untouched.
bool OpenAudio(bool headless, std::string& why) {
  if (headless) {
    AudioSystem::OpenHeadless();
    return true;
  }
  // Without a device the mixer runs silently with the same timing; the game goes on.
  if (!AudioSystem::Open()) Log::Info("audio: no device, sounds are silent");
  return true;
}

void CloseAudio() { AudioSystem::Close(); }

bool PressButton(const std::string& name, std::string& why) {
  std::string detail;
  if (UI::PressButton(name, &detail)) return true;
  why = "no active, interactable button " + name;
  if (!detail.empty()) why += " (" + detail + ")";
  return false;
}

}  // namespace zorbly::Backends
