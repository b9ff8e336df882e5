/*
 * Sets backdrop colours once at start: one component copies its tint from a child sprite, the
 * other writes two colours into the corners of a gradient quad.
 */
#include "levels/environment/BackdropParts.h"

#include "platform/io/Log.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/SpriteRenderer.h"

namespace zorbly {

// Stops at the first renderer that sits on another object. With none, currentColor keeps the value
// it already had.
void MoovingBg::Start() {
  for (SpriteRenderer* r : GetComponentsInChildren<SpriteRenderer>(true)) {
    if (r->gameObject == gameObject) continue;  // children only
    currentColor = r->color;
    return;
  }
}

void GradientBackground::Start() {
  // The quad has to be on this same object; without it the error is logged and the two colours
  // have no effect.
  GradientQuad* quad = GetComponent<GradientQuad>();
  if (!quad) {
    Log::Error("GradientBackground: no GradientQuad on " + gameObject->name);
    return;
  }
  // Vertices 0..3: top-left, bottom-left, top-right, bottom-right.
  quad->topLeft = startColor;
  quad->bottomLeft = endColor;
  quad->topRight = startColor;
  quad->bottomRight = endColor;
}

static const bool kMoovingBgRegistered = RegisterComponent<MoovingBg>("MoovingBg", [](FieldList<MoovingBg>& f) {
  f.Add("currentColor", &MoovingBg::currentColor);
});

static const bool kGradientBackgroundRegistered =
    RegisterComponent<GradientBackground>("GradientBackground", [](FieldList<GradientBackground>& f) {
      f.Add("startColor", &GradientBackground::startColor);
      f.Add("endColor", &GradientBackground::endColor);
    });

}  // namespace zorbly
