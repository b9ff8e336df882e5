#pragma once
// What the UI needs from the render layer, in one place: the display's size, the overlay
// pass that draws the canvases, and the platform's text entry.
#include <string_view>

#include "platform/scene/Math.h"

namespace zorbly::ui_backend {

Vector2 DisplaySize();    // 0 x 0 without an open display
void InstallDrawPass();   // once per process; harmless to call again
void StartTextInput();    // typed text goes to UI::SendTextInput
void StopTextInput();
// Text size as drawn, in the units of sizePx; {0, 0} when there is no font.
Vector2 MeasureText(std::string_view text, int sizePx, bool bold, float wrapWidth);

}  // namespace zorbly::ui_backend
