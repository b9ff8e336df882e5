#include "field/CameraFollow2D.h"

#include <algorithm>
#include <cmath>

#include "platform/io/Log.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenEffects.h"
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<CameraFollow2D>("CameraFollow2D", [](FieldList<CameraFollow2D>& f) {
  f.Add("upperBorder", &CameraFollow2D::upperBorder);
  f.Add("lowwerBorder", &CameraFollow2D::lowwerBorder);
  f.Add("animCurve", &CameraFollow2D::animCurve);
  f.Add("target", &CameraFollow2D::target);
  f.Add("percentageIncrease", &CameraFollow2D::percentageIncrease);
  f.Add("currentPercentage", &CameraFollow2D::currentPercentage);
  f.Add("currentTime", &CameraFollow2D::currentTime);
  f.Add("blurStartTime", &CameraFollow2D::blurStartTime);
  f.Add("blurCloseTime", &CameraFollow2D::blurCloseTime);
  f.Add("blurMaxValue", &CameraFollow2D::blurMaxValue);
  f.Add("blurOverlayOrder", &CameraFollow2D::blurOverlayOrder);
  f.Add("targetWidth", &CameraFollow2D::targetWidth);
  f.Add("pixelsToUnits", &CameraFollow2D::pixelsToUnits);
  f.Method("StartBlur", &CameraFollow2D::StartBlur);
  f.Method("StopBlur", &CameraFollow2D::StopBlur);
});

constexpr int kReferenceWidth = 750;
constexpr int kReferenceHeight = 1334;

// Fraction of a fade done after `t` seconds of a fade `length` long.
float FadeFactor(float t, float length) { return length > 0 ? std::min(t / length, 1.f) : 1.f; }
}  // namespace

void CameraBlur::Apply() const { ScreenEffects::SetBlur(enabled ? blurSize : 0.f, overlayOrder); }

float CameraFollow2D::OrthographicSizeFor(int w, int h, float targetWidth, float pixelsToUnits) {
  if (w <= 0 || h <= 0) {
    w = kReferenceWidth;
    h = kReferenceHeight;
  }
  if (!(pixelsToUnits > 0)) {
    Log::Error("CameraFollow2D: pixelsToUnits must be positive; using 65");
    pixelsToUnits = 65;
  }
  // Portrait at least as tall as 9:16 keeps the visible width; wider screens keep the height.
  // nearbyint rounds halves to the even neighbour.
  float a = std::nearbyint(targetWidth / static_cast<float>(w) * static_cast<float>(h));
  if (static_cast<float>(h) / static_cast<float>(w) < 1.7777778f)
    a = std::nearbyint(targetWidth / kReferenceWidth * kReferenceHeight);
  return a / pixelsToUnits * 0.5f;
}

void CameraFollow2D::FitToScreen() {
  fittedWidth_ = Screen::width();
  fittedHeight_ = Screen::height();
  Camera* cam = GetComponent<Camera>();
  if (!cam) {
    Log::Error("CameraFollow2D: no Camera on " + gameObject->name);
    return;
  }
  cam->orthographicSize = OrthographicSizeFor(fittedWidth_, fittedHeight_, targetWidth, pixelsToUnits);
}

void CameraFollow2D::Update() {
  if (Screen::width() != fittedWidth_ || Screen::height() != fittedHeight_) FitToScreen();
}

void CameraFollow2D::Awake() {
  FitToScreen();
  nextYPosition = transform()->position().y;
}

void CameraFollow2D::ResetFollow() {
  // A new ball starts from rest: left-over easing would drift the camera from its start.
  currentPercentage = 0;
  nextYPosition = 0;
}

void CameraFollow2D::AttachTarget(Rigidbody2D* newTarget, Vector3 cameraStartPos) {
  target = newTarget;
  transform()->SetPosition(cameraStartPos);
  ResetFollow();
}

void CameraFollow2D::DetachTarget(Vector3 cameraStartPos) {
  target.reset();
  transform()->SetPosition(cameraStartPos);
  ResetFollow();
}

void CameraFollow2D::LateUpdate() {
  Rigidbody2D* ball = target.get();
  if (!ball) return;
  Transform* upper = upperBorder.get();
  Transform* lower = lowwerBorder.get();
  if (!upper || !lower) {
    if (!bordersReported_) Log::Error("CameraFollow2D: upperBorder and lowwerBorder must both be set");
    bordersReported_ = true;
    return;
  }
  const float y = ball->transform()->position().y;
  const float upperY = upper->position().y;
  const float lowerY = lower->position().y;
  if (y >= upperY) {
    currentPercentage = std::min(1.f, currentPercentage + percentageIncrease);
    nextYPosition = y - upperY;
  } else if (y <= lowerY) {
    currentPercentage = std::min(1.f, currentPercentage + percentageIncrease);
    nextYPosition = y - lowerY;
  } else if (currentPercentage != 0) {
    currentPercentage = std::max(currentPercentage - percentageIncrease, 0.f);
  }
  // At rest the camera stays put whatever the curve gives at 0.
  if (currentPercentage == 0) return;
  Vector3 p = transform()->position();
  p.y += nextYPosition * animCurve.Evaluate(currentPercentage);
  transform()->SetPosition(p);
}

void CameraFollow2D::SetBlurSize(float s) {
  blur.blurSize = s;
  blur.overlayOrder = blurOverlayOrder;
  blur.Apply();
}

bool CameraFollow2D::blurFadingIn() const { return IsRoutineRunning(fadeIn_); }
bool CameraFollow2D::blurFadingOut() const { return IsRoutineRunning(fadeOut_); }

void CameraFollow2D::StartBlur() {
  blur.enabled = true;
  SetBlurSize(blur.blurSize);
  currentTime = 0;
  StopRoutine(fadeIn_);
  // A fade-out still running would switch the blur off under the page that asked for it.
  StopRoutine(fadeOut_);
  fadeIn_ = StartRoutine(BlurIn());
}

void CameraFollow2D::StopBlur() {
  currentTime = 0;
  StopRoutine(fadeOut_);
  fadeOut_ = StartRoutine(BlurOut());
}

Routine CameraFollow2D::BlurIn() {
  inTime_ = 0;
  while (inTime_ < blurStartTime) {
    inTime_ += Time::deltaTime;
    // Once a fade-out runs it owns the blur; this fade only runs out its time.
    if (!IsRoutineRunning(fadeOut_)) {
      currentTime = inTime_;
      SetBlurSize(blurMaxValue * FadeFactor(inTime_, blurStartTime));
    }
    co_await NextFrame();
  }
  inTime_ = blurStartTime;
  if (!IsRoutineRunning(fadeOut_)) {
    currentTime = blurStartTime;
    SetBlurSize(blurMaxValue);
  }
}

Routine CameraFollow2D::BlurOut() {
  outTime_ = 0;
  // From wherever the blur is (a fade-in may not have reached the top), down to nothing.
  const float from = blur.blurSize;
  while (outTime_ < blurCloseTime) {
    outTime_ += Time::deltaTime;
    currentTime = outTime_;
    SetBlurSize(from * (1 - FadeFactor(outTime_, blurCloseTime)));
    co_await NextFrame();
  }
  currentTime = blurCloseTime;
  blur.enabled = false;
  SetBlurSize(0);
}

void CameraFollow2D::OnDisable() {
  // The blur is a screen-wide effect: it must not outlive the camera that drives it.
  if (blur.enabled) {
    blur.enabled = false;
    SetBlurSize(0);
  }
}

}  // namespace zorbly
