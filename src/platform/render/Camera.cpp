/*
 * Turns an orthographic camera's size, aspect and transform into one affine map from world units
 * to screen pixels. WorldToScreenMatrix is the centre of it: the point conversions apply that map
 * or its inverse, and the viewport ones go by way of screen pixels. The map is worked out anew at
 * each call, so a moved camera or a resized target shows at once. The clear colour override is
 * shared by all cameras.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace zorbly {

namespace {
const bool kRegistered = RegisterComponent<Camera>("Camera", [](FieldList<Camera>& f) {
  f.Add("orthographicSize", &Camera::orthographicSize);
  f.Add("backgroundColor", &Camera::backgroundColor);
  f.Add("aspect", &Camera::aspectOverride);
});
constexpr int kDefaultWidth = 750, kDefaultHeight = 1334;
std::optional<Color> gClearOverride;
}  // namespace

Color Camera::clearColor() const { return gClearOverride ? *gClearOverride : backgroundColor; }
void Camera::SetClearColorOverride(std::optional<Color> color) { gClearOverride = color; }

// A tagged camera ends the search at once; the first untagged one is only remembered, since a
// tagged one may still follow it in the list.
Camera* Camera::main() {
  Scene* s = Scene::Active();
  if (!s) return nullptr;
  Camera* first = nullptr;
  for (Component* c : s->components()) {
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* cam = dynamic_cast<Camera*>(c)) {
      if (cam->CompareTag("MainCamera")) return cam;
      if (!first) first = cam;
    }
  }
  return first;
}

int Camera::pixelWidth() const { return Screen::width() > 0 ? Screen::width() : kDefaultWidth; }
int Camera::pixelHeight() const { return Screen::height() > 0 ? Screen::height() : kDefaultHeight; }

float Camera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

float Camera::unitsPerPixel() const { return 2 * orthographicSize / static_cast<float>(pixelHeight()); }

Transform::Affine Camera::WorldToScreenMatrix() const {
  const float pw = static_cast<float>(pixelWidth()), ph = static_cast<float>(pixelHeight());
  // A zero or negative size would divide by zero or mirror the view, so it is held at a tiny
  // positive one.
  const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  // At 750x1334 with size 5 and no override both scales come to 133.4 pixels per unit; an override
  // unlike the target's shape makes them differ.
  const float kx = pw / (2 * size * aspect()), ky = ph / (2 * size);
  Vector3 p = gameObject ? transform()->position() : Vector3{};
  float rot = gameObject ? transform()->rotation() : 0.f;
  float cs = std::cos(rot * Mathf::Deg2Rad), sn = std::sin(rot * Mathf::Deg2Rad);
  // Screen = scale * R(-rotation) * (world - position) + half the screen.
  Transform::Affine m;
  m.a = kx * cs;
  m.c = kx * sn;
  m.b = -ky * sn;
  m.d = ky * cs;
  // The offset puts the camera's own position on the middle of the screen.
  m.tx = pw * 0.5f - (m.a * p.x + m.c * p.y);
  m.ty = ph * 0.5f - (m.b * p.x + m.d * p.y);
  return m;
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
  Vector2 s = WorldToScreenMatrix().Apply({w.x, w.y});
  return {s.x, s.y, w.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  Vector2 w = WorldToScreenMatrix().Inverse().Apply({s.x, s.y});
  return {w.x, w.y, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  return {s.x / pixelWidth(), s.y / pixelHeight(), s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const { return ScreenToWorldPoint(ViewportToScreenPoint(v)); }
Vector3 Camera::WorldToViewportPoint(Vector3 w) const { return ScreenToViewportPoint(WorldToScreenPoint(w)); }

}  // namespace zorbly
