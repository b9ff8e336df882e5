/*
 * Draws the UI canvases as an overlay pass of the renderer and links the UI to the platform's text
 * entry and text measuring. Each pass first runs UI::UpdateLayout, since the placements read the
 * rects it leaves, then walks the root canvases from the bottom up, turning rect transforms into
 * screen pixels and handing their graphics to Renderer. Group alpha travels down by value and mask
 * clips are popped after the children, so neither reaches a sibling.
 */
#include "platform/ui/UIBackend.h"

#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/WorldRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UI.h"
#include "platform/window/Window.h"

namespace zorbly::ui_backend {

namespace {

// Where a rect transform lands on screen: the unrotated rect around its pivot, the turn,
// and the scale from its units to pixels.
struct Placement {
  // In pixels, already scaled by sx and sy; the turn is kept apart, in degrees.
  Rect rect;
  float rotation = 0;
  Vector2 pivot;
  float sx = 1, sy = 1;
};

// The lengths of the matrix's two axes give the scales and the angle of its x axis gives the turn.
// A rect with x -50 and width 100, at tx 375 with sx 2, lands at x 275 with width 200.
Placement Place(RectTransform* rt) {
  Transform::Affine m = rt->WorldMatrix();
  Placement p;
  p.sx = std::hypot(m.a, m.b);
  p.sy = std::hypot(m.c, m.d);
  p.rotation = std::atan2(m.b, m.a) * Mathf::Rad2Deg;
  Rect r = rt->rect();
  p.rect = {m.tx + r.x * p.sx, m.ty + r.y * p.sy, r.width * p.sx, r.height * p.sy};
  p.pivot = rt->pivot;
  return p;
}

Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Solid rects have no texture to cut radially; straight fills cut the rect itself.
Rect CutSolid(Rect r, const Image& img) {
  float f = Mathf::Clamp01(img.fillAmount);
  if (img.fillMethod == FillMethod::Horizontal) {
    float w = r.width * f;
    // Origin 1 keeps the far edge: x 10, width 100 and fill 0.25 give a strip from 85 to 110.
    return {img.fillOrigin == 1 ? r.xMax() - w : r.x, r.y, w, r.height};
  }
  if (img.fillMethod == FillMethod::Vertical) {
    float h = r.height * f;
    return {r.x, img.fillOrigin == 1 ? r.yMax() - h : r.y, r.width, h};
  }
  // Other fill methods are all or nothing here: 0 gives an empty rect, which DrawImage skips.
  return f > 0 ? r : Rect{};
}

void DrawImage(Image& img, const Placement& p, Color c, Vector2 offset) {
  Rect r{p.rect.x + offset.x, p.rect.y + offset.y, p.rect.width, p.rect.height};
  // A fillAmount below 1 cuts the image even when its type is not Filled.
  bool filled = img.imageType == ImageType::Filled || img.fillAmount < 1;
  if (!img.sprite) {
    if (filled) r = CutSolid(r, img);
    if (r.width > 0 && r.height > 0) Renderer::DrawSolidRect(r, c, p.rotation);
    return;
  }
  SpriteDrawOptions o;
  o.rotation = p.rotation;
  o.pivot = p.pivot;
  o.color = c;
  if (filled) o.fill = {Mathf::Clamp01(img.fillAmount), img.fillMethod, img.fillOrigin, img.fillClockwise};
  o.sliced = img.imageType == ImageType::Sliced && img.sprite->hasBorder();
  o.borderScale = p.sx;  // a texture pixel of border is one canvas unit
  o.preserveAspect = img.preserveAspect;
  Renderer::DrawSprite(img.sprite.get(), r, o);
}

void DrawGraphic(Graphic& g, RectTransform* rt, float alpha) {
  Placement p = Place(rt);
  // Both sides must be empty to skip, so a text whose rect has no height still reaches DrawText.
  if (p.rect.width <= 0 && p.rect.height <= 0) return;
  Color c = Faded(g.color * g.tint(), alpha);
  Shadow* shadow = g.GetComponent<Shadow>();
  if (shadow && !shadow->enabled()) shadow = nullptr;
  if (auto* img = FastCast<Image>(&g)) {
    if (shadow) {
      Color sc = shadow->effectColor;
      // The shadow fades with its graphic: 0.5 under a graphic at 0.5 gives 0.25. It is drawn
      // first, so the image covers it.
      sc.a *= c.a;
      DrawImage(*img, p, sc, {shadow->effectDistance.x * p.sx, shadow->effectDistance.y * p.sy});
    }
    DrawImage(*img, p, c, {});
  } else if (auto* t = FastCast<Text>(&g)) {
    if (t->text.empty()) return;
    TextStyle st;
    // Rounded to whole pixels and at least 1: size 30 at scale 0.5 gives 15.
    st.size = std::max(1, static_cast<int>(std::lround(t->fontSize * p.sy)));
    st.bold = t->bold;
    st.alignment = t->alignment;
    st.color = c;
    st.wrap = t->wrap;
    if (shadow) {
      st.shadow = true;
      st.shadowColor = shadow->effectColor;
      st.shadowColor.a *= c.a;
      st.shadowOffset = {shadow->effectDistance.x * p.sx, shadow->effectDistance.y * p.sy};
    }
    Renderer::DrawText(t->text, p.rect, st);
  }
}

// A renderer drawn among the UI (a UI-layer particle system) lives in screen pixels already.
void DrawInUI(WorldRenderer& r) {
  WorldView view;
  view.screenWidth = Screen::width();
  view.screenHeight = Screen::height();
  r.Draw(view);
}

// Draws the object's own graphics before its children, so children and later siblings land on top.
void DrawTree(Transform* t, float alpha) {
  GameObject* g = t->gameObject;
  if (!g->activeInHierarchy()) return;
  auto* rt = FastCast<RectTransform>(t);
  bool clip = false;
  // This scan finishes before anything is drawn, so a CanvasGroup also fades graphics listed
  // before it on the same object.
  for (auto& c : g->components()) {
    if (!c->enabled()) continue;
    if (auto* cg = FastCast<CanvasGroup>(c.get())) alpha *= Mathf::Clamp01(cg->alpha);
    else if (FastCast<RectMask2D>(c.get())) clip = rt != nullptr;
  }
  if (alpha <= 0) return;
  if (rt)
    for (auto& c : g->components()) {
      if (!c->enabled()) continue;
      if (auto* gr = FastCast<Graphic>(c.get())) DrawGraphic(*gr, rt, alpha);
      else if (auto* wr = FastCast<WorldRenderer>(c.get()); wr && wr->DrawnByUI()) DrawInUI(*wr);
    }
  // Pushed after the object's own graphics, so the mask cuts only its children.
  if (clip) Renderer::PushClip(Place(rt).rect);
  for (Transform* k : t->children()) DrawTree(k, alpha);
  if (clip) Renderer::PopClip();
}

void DrawCanvases() {
  UI::UpdateLayout();
  for (Canvas* c : UI::RootCanvases()) DrawTree(c->transform(), 1);
}

}  // namespace

Vector2 DisplaySize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

void InstallDrawPass() {
  // Overlay passes outlive Engine::Reset, so one registration serves the whole process.
  static const int id = Renderer::AddOverlayPass(0, DrawCanvases);
  (void)id;
}

void StartTextInput() {
  Window::SetTextInputHandler([](const std::string& text, int key) { UI::SendTextInput(text, key); });
  Window::StartTextInput();
}

void StopTextInput() {
  // Also ends backspace and return: the pump sends those only while a handler is set.
  Window::StopTextInput();
  Window::SetTextInputHandler({});
}

Vector2 MeasureText(std::string_view text, int sizePx, bool bold, float wrapWidth) {
  return Renderer::MeasureText(text, sizePx, bold, wrapWidth);
}

}  // namespace zorbly::ui_backend
