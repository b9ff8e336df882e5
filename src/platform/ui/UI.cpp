/*
 * Runs the UI each frame and turns touches into handler calls. Enabling a canvas installs two
 * engine hooks: the input one updates the layout and then processes pointers, the render one
 * updates the layout again. Each finger has a PointerState from its press to its release,
 * remembering which component takes the press and which takes a drag. Raycast finds the topmost
 * graphic, and the nearest handler at or above it gets the event. PressButton finds a button by
 * name and feeds a press through the same input path, so scripted and real presses behave alike.
 */
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIBackend.h"
#include "platform/ui/UIEvents.h"

namespace zorbly {

float UI::dragThreshold = 10;

namespace {

int gScreenW = 0, gScreenH = 0;
std::weak_ptr<int> gHooksAlive;  // expires when Engine::Reset drops our hooks

// What one finger is doing. Both receivers are chosen at the press and kept until release; they
// are held as Refs and fetched again before use, since a handler may have removed them.
struct PointerState {
  int id = 0;
  Ref<Component> press;
  Ref<Component> drag;
  Vector2 pressPosition;
  Vector2 lastPosition;
  float thresholdPx = 10;
  bool dragging = false;
  bool inside = false;
};
std::vector<PointerState> gPointers;
Ref<InputField> gFocused;

// Point in an element's rect, with everything in step already (the UI pass ran).
bool Hits(RectTransform* rt, Vector2 p) {
  Transform::Affine m = rt->WorldMatrix();
  // A rect scaled to nothing has no inverse matrix and cannot be hit.
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
  Vector2 l = m.Inverse().Apply(p);
  Rect r = rt->rect();
  // The low edges count as inside and the high edges do not, so a point on the border of two
  // adjoining rects hits only one of them.
  return l.x >= r.xMin() && l.x < r.xMax() && l.y >= r.yMin() && l.y < r.yMax();
}

// Searches in the reverse of drawing order: children before their parent, the last child first,
// and the last component first. The first hit is therefore the topmost one.
Graphic* HitTree(Transform* t, Vector2 p, bool blocks) {
  GameObject* g = t->gameObject;
  if (!g->activeInHierarchy()) return nullptr;
  auto* rt = FastCast<RectTransform>(t);
  for (auto& c : g->components()) {
    if (!c->enabled()) continue;
    if (auto* cg = FastCast<CanvasGroup>(c.get())) {
      // `blocks` is passed by value, so this reaches the whole subtree but not the siblings. A
      // group further down cannot switch it back on.
      if (!cg->blocksRaycasts) blocks = false;
    } else if (FastCast<RectMask2D>(c.get())) {
      if (rt && !Hits(rt, p)) return nullptr;  // clipped away, children included
    }
  }
  const auto& kids = t->children();
  for (size_t i = kids.size(); i-- > 0;)
    if (Graphic* h = HitTree(kids[i], p, blocks)) return h;
  if (!blocks || !rt) return nullptr;
  const auto& comps = g->components();
  for (size_t i = comps.size(); i-- > 0;) {
    auto* gr = FastCast<Graphic>(comps[i].get());
    if (gr && gr->raycastTarget && gr->enabled() && Hits(rt, p)) return gr;
  }
  return nullptr;
}

// Climbs from the hit graphic towards the root canvas, so a press on a label or icon reaches the
// button that holds it.
template <class H>
Component* FindHandler(Component* hit) {
  if (!hit) return nullptr;
  for (GameObject* o = hit->gameObject; o; o = o->parentObject()) {
    for (auto& c : o->components())
      if (FastCast<H>(c.get()) && c->isActiveAndEnabled()) return c.get();
    // The root canvas's own components have been tried by now; objects above it take no UI events.
    if (o->GetComponent<Canvas>() && o->GetComponent<Canvas>()->isRootCanvas()) break;
  }
  return nullptr;
}

// The delta is measured from lastPosition, so build the event before moving lastPosition on.
PointerEventData MakeEvent(const PointerState& s, Vector2 pos) {
  PointerEventData e;
  e.pointerId = s.id;
  e.position = pos;
  e.pressPosition = s.pressPosition;
  e.delta = pos - s.lastPosition;
  e.dragging = s.dragging;
  return e;
}

// Goes from parent to child because SyncLocalPosition expects its parents in step. A layout group
// places its children before the recursion reaches them, so their new places are taken up in the
// same pass.
void UpdateTree(Transform* t) {
  GameObject* g = t->gameObject;
  if (!g->activeInHierarchy()) return;
  if (auto* rt = FastCast<RectTransform>(t)) rt->SyncLocalPosition();
  for (auto& c : g->components()) {
    if (!c->enabled()) continue;
    if (auto* lg = FastCast<HorizontalLayoutGroup>(c.get())) lg->SetLayout();
    else if (auto* s = FastCast<Selectable>(c.get())) s->UpdateVisual();
  }
  for (auto* k : t->children()) UpdateTree(k);
}

// Sends the up, then the click, then the end of the drag. ProcessPointers passes a copy already
// taken out of gPointers, so a handler that changes that list does not disturb `s`.
void EndPointer(PointerState& s, Vector2 pos, bool click) {
  PointerEventData e = MakeEvent(s, pos);
  if (Component* press = s.press.get()) {
    if (auto* h = FastCast<PointerHandler>(press)) {
      h->OnPointerUp(e);
      if (click && !s.dragging) {
        // Cast again at the release point: letting go over something else is no click.
        Component* under = FindHandler<PointerHandler>(UI::Raycast(pos));
        // The up handler may have switched things off; a dead or hidden press clicks nothing.
        if (under == s.press.get() && press->isActiveAndEnabled()) h->OnPointerClick(e);
      }
    }
  }
  if (s.dragging)
    if (auto* d = FastCast<DragHandler>(s.drag.get())) d->OnEndDrag(e);
}

void BeginPointer(const Touch& t) {
  PointerState s;
  s.id = t.fingerId;
  s.pressPosition = s.lastPosition = t.position;
  Graphic* hit = UI::Raycast(t.position);
  s.press = FindHandler<PointerHandler>(hit);
  s.drag = FindHandler<DragHandler>(hit);
  float scale = 1;
  if (hit)
    if (Canvas* c = hit->GetComponentInParent<Canvas>())
      if (Canvas* r = c->rootCanvas()) scale = r->scaleFactor();
  // dragThreshold is in canvas units and touches are in pixels: with a threshold of 10 and a scale
  // of 1.44 the finger must travel 14.4 pixels.
  s.thresholdPx = UI::dragThreshold * scale;
  // A press anywhere but the focused field ends its editing.
  if (InputField* f = gFocused.get(); f && static_cast<Component*>(f) != s.press.get()) f->DeactivateInputField();
  gPointers.push_back(s);
  PointerState& st = gPointers.back();
  if (auto* h = FastCast<PointerHandler>(st.press.get())) {
    PointerEventData e = MakeEvent(st, t.position);
    st.inside = true;
    h->OnPointerDown(e);
    // Fetched again from the Ref, as the down handler may have removed the component.
    if (auto* h2 = FastCast<PointerHandler>(st.press.get())) h2->OnPointerEnter(e);
  }
}

void MovePointer(PointerState& s, Vector2 pos) {
  if (pos == s.lastPosition) return;
  // Measured from where the press began, not from the last move, so a slow drag adds up to the
  // threshold too.
  if (!s.dragging && s.drag && Vector2::Distance(pos, s.pressPosition) >= s.thresholdPx) {
    s.dragging = true;
    PointerEventData e = MakeEvent(s, pos);
    // The drag takes the pointer over: a button inside a scroll view is left and released without
    // a click.
    if (s.press.get() != s.drag.get())
      if (auto* h = FastCast<PointerHandler>(s.press.get())) {
        if (s.inside) h->OnPointerExit(e);
        h->OnPointerUp(e);
      }
    s.press.reset();
    if (auto* d = FastCast<DragHandler>(s.drag.get())) d->OnBeginDrag(e);
  }
  // The move that starts a drag also comes through here, so OnBeginDrag is followed at once by an
  // OnDrag with the same delta and no distance is lost.
  PointerEventData e = MakeEvent(s, pos);
  if (s.dragging) {
    if (auto* d = FastCast<DragHandler>(s.drag.get())) d->OnDrag(e);
  } else if (auto* h = FastCast<PointerHandler>(s.press.get())) {
    // A press keeps its receiver when the finger slides off; only the inside state changes, and
    // sliding back restores it.
    bool inside = FindHandler<PointerHandler>(UI::Raycast(pos)) == s.press.get();
    if (inside != s.inside) {
      s.inside = inside;
      if (inside) h->OnPointerEnter(e);
      else h->OnPointerExit(e);
    }
  }
  s.lastPosition = pos;
}

// What a press can click: buttons and toggles (a toggle's click flips it).
std::vector<Selectable*> ActiveButtons() {
  std::vector<Selectable*> out;
  // Canvases come bottom to top, and PressButton relies on that when it searches from the end.
  for (Canvas* c : UI::RootCanvases())
    for (Selectable* b : c->GetComponentsInChildren<Selectable>())
      if (b->enabled() && (FastCast<Button>(b) || FastCast<Toggle>(b))) out.push_back(b);
  return out;
}

bool OnScreen(Vector2 p) {
  Vector2 s = UI::ScreenSize();
  return p.x >= 0 && p.y >= 0 && p.x < s.x && p.y < s.y;
}

Vector2 CentreOf(Selectable* b) {
  auto* rt = FastCast<RectTransform>(b->transform());
  if (!rt) return b->transform()->position();
  Vector2 c[4];
  rt->GetWorldCorners(c);
  // The midpoint of two opposite corners is the centre whatever the pivot or rotation.
  return (c[0] + c[2]) * 0.5f;
}

// A button in a vertical scroll view whose centre lies outside the view is brought into it,
// as a player would scroll the list before tapping: the view moves until the centre is as
// near the view's middle as the content allows.
void ScrollIntoView(Selectable* b) {
  ScrollRect* scroll = b->GetComponentInParent<ScrollRect>();
  if (!scroll || !scroll->vertical || !scroll->content) return;
  RectTransform* view = scroll->viewport ? scroll->viewport.get() : FastCast<RectTransform>(scroll->transform());
  if (!view) return;
  Vector2 corners[4];
  view->GetWorldCorners(corners);
  float bottom = corners[0].y, top = corners[2].y;
  float y = CentreOf(b).y;
  if (y >= bottom && y <= top) return;
  float target = (bottom + top) * 0.5f;
  // The button's height falls as the normalised position rises (1 shows the top).
  float lo = 0, hi = 1;
  // Bisection: 24 halvings narrow the range to about 0.00000006. The layout is run at each step so
  // that the centre is measured at the position being tried. When the middle is out of reach, as
  // for the first entry of a long list, the search settles at that end of the range.
  for (int i = 0; i < 24; ++i) {
    float mid = (lo + hi) * 0.5f;
    scroll->SetVerticalNormalizedPosition(mid);
    UI::UpdateLayout();
    if (CentreOf(b).y < target) hi = mid;
    else lo = mid;
  }
  scroll->SetVerticalNormalizedPosition((lo + hi) * 0.5f);
  // Left-over velocity would carry the button away again before the press lands.
  scroll->StopMovement();
  UI::UpdateLayout();
}


}  // namespace

void UI::SetScreenSize(int w, int h) {
  // One bad dimension clears both, which lets ScreenSize test the width alone.
  gScreenW = w > 0 && h > 0 ? w : 0;
  gScreenH = w > 0 && h > 0 ? h : 0;
}

// A real display comes first, then the size set by code, then the default reference size, so the
// result is positive in both dimensions.
Vector2 UI::ScreenSize() {
  Vector2 d = ui_backend::DisplaySize();
  if (d.x > 0 && d.y > 0) return d;
  if (gScreenW > 0) return {static_cast<float>(gScreenW), static_cast<float>(gScreenH)};
  return {750, 1334};
}

void UI::EnsureInstalled() {
  ui_backend::InstallDrawPass();
  // Only the two hooks keep the token alive once this function returns. While they exist further
  // calls stop here; when the engine drops them the token expires and the next enabled canvas
  // installs them again.
  if (!gHooksAlive.expired()) return;
  auto token = std::make_shared<int>(0);
  gHooksAlive = token;
  gPointers.clear();
  Input::AttachToEngine();  // this frame's touches are made before the UI reads them
  Engine& e = Engine::Instance();
  // Layout goes first so that the raycasts test against this frame's places.
  e.AddHook(EnginePhase::Input, [token] {
    UpdateLayout();
    ProcessPointers();
  });
  // Keeps places current for code that reads them after the frame, with or without a display.
  e.AddHook(EnginePhase::Render, [token] { UpdateLayout(); });
}

std::vector<Canvas*> UI::RootCanvases() {
  std::vector<Canvas*> out;
  Scene* active = Scene::Active();
  for (Canvas* c : CanvasRegistry::All())
    if (c->isActiveAndEnabled() && c->gameObject->scene() == active && c->isRootCanvas()) out.push_back(c);
  // Bottom to top: orders 0, 5, 0 with serials 1, 2, 3 come out as serials 1, 3, 2. Raycast walks
  // the result backwards.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->serial() < b->serial();
  });
  return out;
}

void UI::UpdateLayout() {
  Vector2 screen = ScreenSize();
  for (Canvas* c : RootCanvases()) {
    // The root's size must be set before its tree is walked, since the anchors below are measured
    // against it.
    c->Refresh(screen);
    UpdateTree(c->transform());
  }
}

Graphic* UI::Raycast(Vector2 p) {
  auto canvases = RootCanvases();
  for (size_t i = canvases.size(); i-- > 0;)
    if (Graphic* g = HitTree(canvases[i]->transform(), p, true)) return g;
  return nullptr;
}

bool UI::IsPointerOverElement(Vector2 p) { return Raycast(p) != nullptr; }

bool UI::IsPointerOverElement() {
  for (const Touch& t : Input::touches())
    if (Raycast(t.position)) return true;
  return false;
}

void UI::ProcessPointers() {
  std::vector<Touch> touches = Input::touches();  // handlers may feed input
  auto find = [](int id) -> PointerState* {
    for (auto& s : gPointers)
      if (s.id == id) return &s;
    return nullptr;
  };
  // Pointers that vanished without an end (input reset) are let go without a click.
  for (size_t i = gPointers.size(); i-- > 0;) {
    bool live = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == gPointers[i].id; });
    if (!live) {
      PointerState s = gPointers[i];
      gPointers.erase(gPointers.begin() + static_cast<long>(i));
      EndPointer(s, s.lastPosition, false);
    }
  }
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began:
        // A second Began for a finger already tracked is ignored, which keeps one state per id.
        if (!find(t.fingerId)) BeginPointer(t);
        break;
      case TouchPhase::Moved:
        if (PointerState* s = find(t.fingerId)) MovePointer(*s, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: {
        PointerState* s = find(t.fingerId);
        if (!s) break;
        // The final movement is played first. A quick flick that ends beyond the threshold thus
        // becomes a drag and not a click.
        MovePointer(*s, t.position);
        // The copy has to be made before the erase, which leaves `s` pointing at a removed
        // element.
        PointerState copy = *s;
        gPointers.erase(gPointers.begin() + (s - gPointers.data()));
        EndPointer(copy, t.position, t.phase == TouchPhase::Ended);
        break;
      }
    }
  }
}

// True means that the press was handed to the input layer, not that it was clicked yet: handlers
// run when ProcessPointers sees the touches. On failure `error`, if given, says why.
bool UI::PressButton(const std::string& name, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  UpdateLayout();
  std::vector<Selectable*> matches;
  for (Selectable* b : ActiveButtons())
    if (b->gameObject->name == name || UI::PathEndsWith(b->transform()->Path(), name)) matches.push_back(b);
  auto listing = [] {
    auto names = FindButtons();
    std::string s;
    for (auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? std::string("none") : s;
  };
  if (!IsWellFormedButtonName(name)) return fail("\"" + name + "\" is not a path of object names (an empty part between slashes)");
  if (matches.empty()) return fail("no active button \"" + name + "\" (buttons: " + listing() + ")");
  // A plain name may stand for several buttons (the topmost is pressed); a path names one.
  if (name.find('/') != std::string::npos && matches.size() > 1) {
    std::string which;
    for (Selectable* b : matches) which += (which.empty() ? "" : ", ") + b->transform()->Path();
    return fail("the path \"" + name + "\" matches " + std::to_string(matches.size()) + " active buttons: " + which);
  }
  std::vector<Selectable*> usable;
  for (Selectable* b : matches)
    if (b->IsInteractable()) usable.push_back(b);
  if (usable.empty()) return fail("button \"" + name + "\" is not interactable");
  // Scrolls only when the name leaves no choice; with several candidates the views stay put and
  // one already on screen is taken.
  if (usable.size() == 1) ScrollIntoView(usable[0]);
  Selectable* pick = nullptr;
  Vector2 at;
  for (size_t i = usable.size(); i-- > 0 && !pick;) {  // topmost first
    Vector2 c = CentreOf(usable[i]);
    if (OnScreen(c)) {
      pick = usable[i];
      at = c;
    }
  }
  if (!pick) return fail("button \"" + name + "\" is off screen");
  Graphic* hit = Raycast(at);
  // The same lookup that a real touch goes through, so a button under a popup is refused here
  // instead of the popup taking the press.
  if (FindHandler<PointerHandler>(hit) != pick) {
    return fail("button \"" + name + "\" is covered by " +
                (hit ? hit->transform()->Path() : std::string("nothing it can be hit through (no raycast target)")));
  }
  // The press uses finger 0, so it cannot start while that finger is still down.
  for (const Touch& t : Input::touches())
    if (t.fingerId == 0 && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      return fail("the pointer is held down; release it before pressing \"" + name + "\"");
  Input::PointerDown(0, at);
  Input::PointerUp(0, at);  // the input layer holds the up back to the next frame
  return true;
}

// Matches whole object names only: "/Canvas/Shop/Buy" ends with "Shop/Buy" but not with "op/Buy",
// where the character before the match is no slash. A leading slash asks for the full path.
bool UI::PathEndsWith(const std::string& path, const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/') return path == name;
  // Leaves at least one character before the match, which the slash test below reads.
  if (path.size() <= name.size()) return false;
  return path.compare(path.size() - name.size(), name.size(), name) == 0 && path[path.size() - name.size() - 1] == '/';
}

bool UI::IsWellFormedButtonName(const std::string& name) {
  if (name.find('/') == std::string::npos) return !name.empty();
  size_t start = name[0] == '/' ? 1 : 0;
  if (start >= name.size()) return false;
  // Runs one step past the last character so that the final part is checked like the others:
  // "A//B" fails at the second slash and "A/" at the end, while "/A" passes because the leading
  // slash is skipped.
  for (size_t i = start; i <= name.size(); ++i)
    if ((i == name.size() || name[i] == '/') && (i == start || name[i - 1] == '/')) return false;
  return true;
}

// Lists what is interactable with its centre on screen now. A button scrolled out of view is left
// out, though PressButton may still reach it by scrolling.
std::vector<std::string> UI::FindButtons() {
  UpdateLayout();
  std::vector<std::string> out;
  for (Selectable* b : ActiveButtons())
    if (b->IsInteractable() && OnScreen(CentreOf(b))) out.push_back(b->transform()->Path());
  return out;
}

InputField* UI::focusedField() { return gFocused.get(); }

void UI::SetFocus(InputField* f) {
  InputField* cur = gFocused.get();
  // Focusing the same field again does not restart the platform's text input.
  if (cur == f) return;
  gFocused = f;
  if (f) ui_backend::StartTextInput();
  else ui_backend::StopTextInput();
}

void UI::SendTextInput(const std::string& text, int key) {
  // Input that arrives while no field has the focus is dropped.
  if (InputField* f = gFocused.get()) f->ProcessTextInput(text, key);
}

// Clears the state without calling handlers. The hooks are left alone: they belong to the engine,
// and gHooksAlive expires when it drops them.
void UI::Reset() {
  gPointers.clear();
  gFocused.reset();
  gScreenW = gScreenH = 0;
  dragThreshold = 10;
}

}  // namespace zorbly
