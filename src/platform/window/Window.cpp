// The SDL window, and the event pump that feeds Input, the engine and the UI's text entry.
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

namespace zorbly {

namespace {

// One instance serves the process. Window::Close resets everything here except textHandler, so a
// handler set earlier carries over to the next window.
struct WindowState {
  SDL_Window* window = nullptr;
  std::function<WindowPixels()> pixels;
  Engine::HookId eventsHook = 0;
  std::function<void(const std::string&, int)> textHandler;
  // Maps SDL's finger id to the touch id given to Input, from finger down to finger up.
  std::map<SDL_FingerID, int> fingers;
  bool mouseDown = false;
  bool spaceDown = false;
  // The last pause state queued to the engine.
  bool backgrounded = false;
  bool videoInit = false;
};
WindowState& W() {
  static WindowState w;
  return w;
}

// Minimizing can bring both a minimize and a focus-lost event; only a change of state passes, so
// the engine gets one pause for the two.
void HandlePause(bool paused) {
  if (W().backgrounded == paused) return;
  W().backgrounded = paused;
  Engine::Instance().QueueApplicationPause(paused);
}

}  // namespace

SDL_Window* Window::Open(int w, int h, const char* title, std::function<WindowPixels()> pixels) {
  // An earlier window goes first, so that each start of the video system is matched by one quit.
  Close();
  auto& d = W();
  // With both hints off SDL makes no mouse events out of touches, nor touches out of the mouse.
  // Otherwise one tap could arrive twice, as touch 0 and as touch 1.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The click that focuses the window acts: SDL drops a click that comes with the focus unless told.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Alert(std::string("display: cannot start the video system: ") + SDL_GetError());
    return nullptr;
  }
  // Set before the window is created, so that Close on the failure path below also shuts the video
  // system down.
  d.videoInit = true;
  d.window = SDL_CreateWindow(title ? title : "Zorbly", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!d.window) {
    Log::Alert(std::string("display: cannot open a window: ") + SDL_GetError());
    Close();
    return nullptr;
  }
  d.pixels = std::move(pixels);
  return d.window;
}

// Works on a closed or half-opened window too, since each step checks for what it undoes. The hook
// goes first and the video system last, after the window that depends on it.
void Window::Close() {
  auto& d = W();
  DetachFromEngine();
  if (d.window) SDL_DestroyWindow(d.window);
  d.window = nullptr;
  d.pixels = nullptr;
  if (d.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  d.videoInit = false;
  d.fingers.clear();
  d.mouseDown = d.spaceDown = d.backgrounded = false;
}

bool Window::isOpen() { return W().window != nullptr; }
SDL_Window* Window::handle() { return W().window; }

void Window::AttachToEngine() {
  // Drops the earlier hook, so attaching twice doesn't pump twice per frame.
  DetachFromEngine();
  W().eventsHook = Engine::Instance().AddHook(EnginePhase::Events, [] { Window::PumpEvents(); });
}

void Window::DetachFromEngine() {
  // Removing an id that Engine::Reset already dropped is harmless.
  if (W().eventsHook) Engine::Instance().RemoveHook(W().eventsHook);
  W().eventsHook = 0;
}

void Window::SetTextInputHandler(std::function<void(const std::string&, int)> handler) {
  W().textHandler = std::move(handler);
}

void Window::StartTextInput() {
  // Before Open has started video the request is dropped, and opening a window later does not
  // repeat it.
  if (W().videoInit) SDL_StartTextInput();
}
void Window::StopTextInput() {
  if (W().videoInit) SDL_StopTextInput();
}

void Window::PumpEvents() {
  auto& d = W();
  // Without a pixels function there is no way to map positions, so the events stay queued.
  if (!d.window || !d.videoInit || !d.pixels) return;
  WindowPixels s = d.pixels();
  // SDL counts points down from the top, while Input takes pixels up from the bottom. With height
  // 1000 and dpi 2, point y 100 becomes 999 - 200 = 799.
  auto toPixels = [&](int x, int y) {
    return Vector2{x * s.dpi, static_cast<float>(s.height - 1) - y * s.dpi};
  };
  // Finger positions come as fractions of the window, so dpi plays no part: y 0.25 at height 1000
  // becomes 999 - 250 = 749.
  auto fingerPos = [&](float x, float y) {
    return Vector2{x * s.width, static_cast<float>(s.height - 1) - y * s.height};
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: Engine::Instance().RequestQuit(0); break;
      case SDL_APP_WILLENTERBACKGROUND: HandlePause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: HandlePause(false); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_FOCUS_LOST: HandlePause(true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED: HandlePause(false); break;
          // The position lambdas hold s by reference, so later events in this same pump already
          // map to the new size.
          case SDL_WINDOWEVENT_SIZE_CHANGED: s = d.pixels(); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        d.mouseDown = true;
        Input::PointerDown(0, toPixels(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        // Motion without a held button is dropped: Input sees the mouse only as a touch.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !d.mouseDown) break;
        Input::PointerMove(0, toPixels(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        // A release counts only after a press seen here, so Input gets no PointerUp without its
        // PointerDown.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !d.mouseDown) break;
        d.mouseDown = false;
        Input::PointerUp(0, toPixels(e.button.x, e.button.y));
        break;
      case SDL_FINGERDOWN: {
        // Touch ids 1, 2, ... reuse the lowest free number; 0 is the mouse.
        int id = 1;
        while (std::any_of(d.fingers.begin(), d.fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
        // With touches 1 and 3 still held, a new finger gets 2.
        d.fingers[e.tfinger.fingerId] = id;
        Input::PointerDown(id, fingerPos(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERMOTION: {
        auto it = d.fingers.find(e.tfinger.fingerId);
        // A finger whose press was not recorded, or was cleared by Close, is ignored.
        if (it != d.fingers.end()) Input::PointerMove(it->second, fingerPos(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERUP: {
        auto it = d.fingers.find(e.tfinger.fingerId);
        if (it == d.fingers.end()) break;
        Input::PointerUp(it->second, fingerPos(e.tfinger.x, e.tfinger.y));
        // Erased only after PointerUp has read the id; from here the number is free for the next
        // finger.
        d.fingers.erase(it);
        break;
      }
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_SPACE) {
          // A held key repeats its key-down, but one press must make one touch. It taps the
          // screen's centre as touch 0, the id the mouse uses too.
          if (!e.key.repeat && !d.spaceDown) {
            d.spaceDown = true;
            Input::PointerDown(0, {s.width * 0.5f, s.height * 0.5f});
          }
        } else if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
          if (!e.key.repeat) Input::PressBack();
        } else if (d.textHandler && e.key.keysym.sym == SDLK_BACKSPACE) {
          // Repeats are let through here, unlike for space and back, so holding backspace keeps
          // sending it.
          d.textHandler("", kTextKeyBackspace);
        } else if (d.textHandler && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
          d.textHandler("", kTextKeyReturn);
        }
        break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_SPACE && d.spaceDown) {
          // Pairs with the press above; a key-up whose key-down was not seen sends nothing.
          d.spaceDown = false;
          Input::PointerUp(0, {s.width * 0.5f, s.height * 0.5f});
        }
        break;
      case SDL_TEXTINPUT:
        // A space typed into a field arrives here too; the tap it also makes is the game's to ignore.
        if (d.textHandler) d.textHandler(e.text.text, kTextKeyNone);
        break;
      default: break;
    }
  }
}

}  // namespace zorbly
