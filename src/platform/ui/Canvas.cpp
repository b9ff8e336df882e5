/*
 * Keeps a list of enabled canvases and fits each root canvas to the screen. Enabling a canvas adds
 * it to the list, makes sure the UI hooks are in place and refreshes it at once; later refreshes
 * come from the UI pass. A refresh works out one scale from the screen and the reference
 * resolution, then writes size, scale and position to the canvas's own transform, which the rest
 * of the tree is laid out under.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/io/Log.h"
#include "platform/ui/UI.h"

namespace zorbly {

namespace {
std::vector<Ref<Canvas>>& Live() {
  static std::vector<Ref<Canvas>> v;
  return v;
}
long gNextSerial = 1;
}  // namespace

static const bool kCanvasRegistered = RegisterComponent<Canvas>("Canvas", [](FieldList<Canvas>& f) {
  f.Add("referenceResolution", &Canvas::referenceResolution);
  f.Add("screenMatchMode", &Canvas::screenMatchMode);
  f.Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  f.Add("sortingOrder", &Canvas::sortingOrder);
});
static const bool kRectMaskRegistered = RegisterComponent<RectMask2D>("RectMask2D");
static const bool kCanvasGroupRegistered = RegisterComponent<CanvasGroup>("CanvasGroup", [](FieldList<CanvasGroup>& f) {
  f.Add("alpha", &CanvasGroup::alpha);
  f.Add("interactable", &CanvasGroup::interactable);
  f.Add("blocksRaycasts", &CanvasGroup::blocksRaycasts);
});

std::vector<Canvas*> CanvasRegistry::All() {
  auto& v = Live();
  // Refs that have gone null are dropped here, on reading, so callers get only non-null pointers.
  v.erase(std::remove_if(v.begin(), v.end(), [](const Ref<Canvas>& r) { return !r; }), v.end());
  std::vector<Canvas*> out;
  out.reserve(v.size());
  for (auto& r : v) out.push_back(r.get());
  return out;
}

// On a 1080 x 2400 screen with a 750 x 1334 reference, sx is 1.44 and sy about 1.8. Expand takes
// 1.44, giving a canvas 750 wide and about 1667 high; Shrink takes 1.8, leaving only about 600 of
// the 750 units across.
float Canvas::ComputeScaleFactor(Vector2 screen, Vector2 ref, ScreenMatchMode mode, float match) {
  // Keeps zero out of the divisions here and in Refresh, and keeps the logarithms below defined.
  if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float sx = screen.x / ref.x, sy = screen.y / ref.y;
  switch (mode) {
    case ScreenMatchMode::Expand:
      return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
      return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      // Blend in log space so that 0.5 treats doubling width and halving height alike.
      float m = Mathf::Clamp01(match);
      return std::pow(2.0f, Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), m));
    }
  }
}

RectTransform* Canvas::rectTransform() const { return FastCast<RectTransform>(transform()); }

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // Goes on past the first canvas found, so the topmost one wins.
  for (GameObject* o = gameObject->parentObject(); o; o = o->parentObject())
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

void Canvas::Refresh(Vector2 screen) {
  if (!isRootCanvas()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  scale_ = ComputeScaleFactor(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
  Vector2 size = screen / scale_;
  rt->SetDrivenSize(size);
  rt->SetLocalScale({scale_, scale_, 1});
  rt->SetLocalRotation(0);
  // The rect starts at -pivot * size in local space, which is -pivot * screen in pixels, so this
  // offset brings its bottom-left corner to (0, 0).
  rt->SetLocalPosition({rt->pivot.x * screen.x, rt->pivot.y * screen.y, rt->localPosition().z});
}

void Canvas::Awake() {
  // Breaks ties between canvases of equal sortingOrder: the later one to wake is on top.
  serial_ = gNextSerial++;
  if (!rectTransform()) {
    // Scene data may leave the type out on the canvas itself; it is one by nature.
    auto t = std::make_unique<RectTransform>();
    ComponentTypeOf<RectTransform>::Stamp(*t);
    gameObject->ReplaceTransform(std::move(t));
  }
}

void Canvas::OnEnable() {
  auto& v = Live();
  // Compared as pointers: Ref<Canvas> == Canvas* is ambiguous under clang (the reversed
  // C++20 candidate through Ref's converting constructor fits as well).
  auto isThis = [this](const Ref<Canvas>& c) { return c.get() == this; };
  // A second entry would make the UI pass lay out and hit-test the same canvas twice.
  if (std::find_if(v.begin(), v.end(), isThis) == v.end()) v.push_back(this);
  UI::EnsureInstalled();
  Refresh(UI::ScreenSize());
}

void Canvas::OnDisable() {
  auto& v = Live();
  v.erase(std::remove_if(v.begin(), v.end(), [this](const Ref<Canvas>& c) { return c.get() == this; }), v.end());
}

void Canvas::OnDestroy() { OnDisable(); }

}  // namespace zorbly
