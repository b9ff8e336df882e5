#include "field/CameraFlash.h"

#include <algorithm>

#include "platform/io/Log.h"
#include "platform/render/ColorTarget.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<CameraFlash>("CameraFlash", [](FieldList<CameraFlash>& f) {
  f.Add("cameraFlash", &CameraFlash::cameraFlash);
  f.Add("currentColor", &CameraFlash::currentColor);
  f.Add("duration", &CameraFlash::duration);
  f.Method("Flash", &CameraFlash::Flash);
});

// Frame times are floats: sixty frames of 1/60 s may sum to a hair under one second.
constexpr double kTimeSlack = 1e-4;
}  // namespace

ColorTarget* CameraFlash::Target() const {
  if (Image* img = cameraFlash.get()) return img;
  return gameObject->GetComponent<ColorTarget>();
}

void CameraFlash::Paint(float alphaFactor) {
  ColorTarget* target = Target();
  if (!target) return;
  Color c = currentColor;
  c.a = currentColor.a * alphaFactor;
  target->SetColor(c);
}

void CameraFlash::Flash() {
  if (!Target()) Log::Error("CameraFlash: no image to flash on " + gameObject->name);
  gameObject->SetActive(true);
  endTime = Time::time + duration;
  t = 0;
  Paint(1);
  if (!(duration > 0)) {
    // Nothing to fade over: a zero length flash is no flash (and no division by zero).
    Paint(0);
    gameObject->SetActive(false);
  }
}

void CameraFlash::Update() {
  if (!(duration > 0)) {
    gameObject->SetActive(false);
    return;
  }
  t += Time::deltaTime / duration;
  Paint(1 - std::min(t, 1.f));
  if (Time::time + kTimeSlack >= endTime) gameObject->SetActive(false);
}

}  // namespace zorbly
