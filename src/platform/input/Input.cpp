/*
 * Pointer events are queued as they arrive and become touches when BeginFrame drains the queue
 * from the engine's input hook. The queries read the result of that drain, so their answers hold
 * still for the whole frame, however many events come in meanwhile. A touch starts as Began, is
 * Moved or Stationary while held, and stays listed for one frame as Ended or Canceled before the
 * next BeginFrame erases it.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <memory>

#include "platform/scene/Engine.h"

namespace zorbly {

namespace {
enum class Ev { Down, Move, Up, Cancel };
struct Pending {
  Ev ev;
  int id;
  Vector2 pos;
};
std::vector<Pending> gQueue;
std::vector<Touch> gTouches;
std::vector<int> gBeganThisFrame;
Vector2 gLastPos;
bool gBackPending = false, gBackDown = false;
// The hook owns the token; Engine::Reset() drops hooks, which expires it.
std::weak_ptr<int> gHookToken;
}  // namespace

bool Input::multiTouchEnabled = true;

int Input::touchCount() { return static_cast<int>(gTouches.size()); }
Touch Input::GetTouch(int i) {
  if (i < 0 || i >= touchCount()) return {};
  return gTouches[static_cast<size_t>(i)];
}
const std::vector<Touch>& Input::touches() { return gTouches; }

// The button number is ignored. Index 0 is the oldest touch still listed, whatever its finger id.
bool Input::GetMouseButtonDown(int) {
  return !gTouches.empty() && gTouches[0].phase == TouchPhase::Began;
}
bool Input::GetMouseButton(int) {
  return !gTouches.empty() && gTouches[0].phase != TouchPhase::Ended && gTouches[0].phase != TouchPhase::Canceled;
}
bool Input::GetMouseButtonUp(int) {
  return !gTouches.empty() && (gTouches[0].phase == TouchPhase::Ended || gTouches[0].phase == TouchPhase::Canceled);
}
Vector2 Input::mousePosition() { return gTouches.empty() ? gLastPos : gTouches[0].position; }

void Input::AttachToEngine() {
  // The token lives as long as the hook's lambda, which holds the last strong reference once this
  // returns. An expired token therefore means there is no hook, and a live one prevents a second
  // BeginFrame per frame.
  if (!gHookToken.expired()) return;
  auto token = std::make_shared<int>(0);
  gHookToken = token;
  Engine::Instance().AddHook(EnginePhase::Input, [token] { Input::BeginFrame(); });
}

// Whatever is fed is made into touches from the next input phase on, so feeding hooks it.
void Input::PointerDown(int id, Vector2 pos) {
  AttachToEngine();
  gQueue.push_back({Ev::Down, id, pos});
}
void Input::PointerMove(int id, Vector2 pos) {
  AttachToEngine();
  gQueue.push_back({Ev::Move, id, pos});
}
void Input::PointerUp(int id, Vector2 pos) {
  AttachToEngine();
  gQueue.push_back({Ev::Up, id, pos});
}
void Input::CancelAll() {
  AttachToEngine();
  // Queued like any other event, so the touches keep their phase until the next BeginFrame.
  for (auto& t : gTouches) gQueue.push_back({Ev::Cancel, t.fingerId, t.position});
}

void Input::PressBack() {
  AttachToEngine();
  gBackPending = true;
}
bool Input::GetBackDown() { return gBackDown; }

void Input::BeginFrame() {
  gBackDown = gBackPending;
  gBackPending = false;
  // Touches that ended last frame are gone; the rest start the frame stationary.
  gTouches.erase(std::remove_if(gTouches.begin(), gTouches.end(),
                                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                 gTouches.end());
  // Must run before the queue is read: a held finger without events then reads Stationary with
  // zero delta.
  for (auto& t : gTouches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  gBeganThisFrame.clear();
  std::vector<Pending> later;
  auto find = [](int id) -> Touch* {
    for (auto& t : gTouches)
      if (t.fingerId == id) return &t;
    return nullptr;
  };
  for (size_t i = 0; i < gQueue.size(); ++i) {
    const Pending& p = gQueue[i];
    bool began = std::find(gBeganThisFrame.begin(), gBeganThisFrame.end(), p.id) != gBeganThisFrame.end();
    // Down and Up of finger 0 in one batch: Down makes it Began, Up is held back, and the next
    // frame turns it Ended. Events of other fingers behind it wait too, which keeps the order.
    if (began && (p.ev == Ev::Up || p.ev == Ev::Cancel || p.ev == Ev::Down)) {
      // A touch lasts at least one frame: its end (and anything after) waits for the next.
      later.insert(later.end(), gQueue.begin() + static_cast<long>(i), gQueue.end());
      break;
    }
    Touch* t = find(p.id);
    switch (p.ev) {
      case Ev::Down:
        if (t) break;
        if (!multiTouchEnabled && !gTouches.empty()) break;
        gTouches.push_back({p.id, p.pos, {}, TouchPhase::Began});
        gBeganThisFrame.push_back(p.id);
        break;
      case Ev::Move:
        if (t) {
          // Deltas add up over the frame: moves from x 10 to 14 and then 20 give 4 + 6 = 10. A new
          // touch stays Began, or its press would go unseen.
          t->deltaPosition += p.pos - t->position;
          t->position = p.pos;
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
      case Ev::Up:
      case Ev::Cancel:
        if (t) {
          t->deltaPosition += p.pos - t->position;
          t->position = p.pos;
          t->phase = p.ev == Ev::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        break;
    }
    gLastPos = p.pos;
  }
  gQueue = std::move(later);
}

void Input::Reset() {
  gQueue.clear();
  gTouches.clear();
  gBeganThisFrame.clear();
  gBackPending = gBackDown = false;
  multiTouchEnabled = true;
}

}  // namespace zorbly
