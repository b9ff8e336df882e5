#pragma once
// Small parts of the backdrop: the holder of the background tint (MoovingBg) and the
// two-colour gradient quad behind everything (GradientBackground).
#include "platform/scene/Reflection.h"

namespace zorbly {

class MoovingBg : public Component {
 public:
  Color currentColor = Color::white();
  // First frame: takes the colour of the first sprite renderer among its children.
  void Start() override;
};

// Colours the GradientQuad on its object on the first frame. The quad's vertices are counted
// top-left, bottom-left, top-right, bottom-right, so the colours alternate start, end, start,
// end: `startColor` at the top, `endColor` at the bottom.
class GradientBackground : public Component {
 public:
  Color startColor = Color::white();
  Color endColor = Color::white();
  void Start() override;
};

}  // namespace zorbly
