#pragma once
// Places the active children of an object in a row.
#include "platform/scene/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace zorbly {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  template <class L>
  static void Reflect(L& f) {
    f.Add("left", &RectOffset::left);
    f.Add("right", &RectOffset::right);
    f.Add("top", &RectOffset::top);
    f.Add("bottom", &RectOffset::bottom);
  }
};

// Children go left to right inside the padded rect, `spacing` apart. Sizes:
//  childControlWidth  + childForceExpandWidth: the row's width shared equally;
//  childControlWidth  alone: each child's preferred width (text and sprite size);
//  neither: the child keeps its width, and childForceExpandWidth spreads the spare room
//  between the slots. Heights likewise across the row. childAlignment places the row and
//  each child in its slot. Children are re-anchored to the top-left corner.
class HorizontalLayoutGroup : public Component {
 public:
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = false;
  bool childControlHeight = false;

  // Runs every UI pass; callable by code that needs the places at once.
  void SetLayout();
};

}  // namespace zorbly
