#pragma once
// Full-screen effects applied by the render pass.
#include <climits>

#include "platform/scene/Math.h"

namespace zorbly {

class ScreenEffects {
 public:
  // A colour over the whole frame that fades from c.a to nothing over `seconds` (real time,
  // so it also plays while the game is paused). A new flash replaces the current one.
  static void Flash(Color c, float seconds);
  static bool flashing();
  // The flash colour (alpha included) the next frame will draw; clear when none.
  static Color currentFlash();

  // Blurs the frame: amount 0..1 (0 off, 1 strongest). The blur is applied after the world and
  // the overlay passes ordered below `beforeOverlayOrder`, so a popup drawn in a later pass
  // stays sharp over a blurred game; the default blurs the whole frame.
  static void SetBlur(bool on) { SetBlur(on ? 1.f : 0.f); }
  static void SetBlur(float amount, int beforeOverlayOrder = INT_MAX);
  static float blurAmount();
  static int blurOverlayOrder();

  static void Reset();  // no flash, no blur (tests)
};

}  // namespace zorbly
