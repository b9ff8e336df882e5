/*
 * Lays out the active RectTransform children of an object in one row. SetLayout first settles each
 * child's size and adds up the width used, then turns the room left over into wider slots or a
 * shift of the whole row, and last writes anchors, size and position to each child. The children's
 * localPosition follows at their next sync.
 */
#include "platform/ui/LayoutGroup.h"

#include <vector>

#include "platform/ui/Graphic.h"

namespace zorbly {

static const bool kHorizontalLayoutRegistered =
    RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup", [](FieldList<HorizontalLayoutGroup>& f) {
      f.Add("padding", &HorizontalLayoutGroup::padding);
      f.Add("spacing", &HorizontalLayoutGroup::spacing);
      f.Add("childAlignment", &HorizontalLayoutGroup::childAlignment);
      f.Add("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth);
      f.Add("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight);
      f.Add("childControlWidth", &HorizontalLayoutGroup::childControlWidth);
      f.Add("childControlHeight", &HorizontalLayoutGroup::childControlHeight);
    });

namespace {
// 0 / 0.5 / 1 along x (left to right) and along y measured from the top.
void AlignmentFactors(TextAnchor a, float& fx, float& fyFromTop) {
  // Relies on TextAnchor counting row by row, three to a row, from the top left: 5 gives x = 1
  // (right) and y = 0.5 (middle).
  int i = static_cast<int>(a);
  fx = (i % 3) * 0.5f;
  fyFromTop = (i / 3) * 0.5f;
}

Vector2 Preferred(RectTransform* rt) {
  if (auto* g = rt->gameObject->GetComponent<Graphic>()) return g->PreferredSize();
  return rt->size();
}
}  // namespace

void HorizontalLayoutGroup::SetLayout() {
  auto* self = FastCast<RectTransform>(transform());
  if (!self) return;
  std::vector<RectTransform*> kids;
  for (Transform* t : self->children())
    if (auto* r = FastCast<RectTransform>(t); r && r->gameObject->activeSelf()) kids.push_back(r);
  // Needed before the sums below: with no children, n - 1 would wrap around and the shares would
  // divide by zero.
  if (kids.empty()) return;
  float fx, fy;
  AlignmentFactors(childAlignment, fx, fy);
  Rect area = self->rect();
  float innerW = area.width - padding.left - padding.right;
  float innerH = area.height - padding.top - padding.bottom;
  size_t n = kids.size();
  std::vector<Vector2> sizes(n);
  float used = spacing * static_cast<float>(n - 1);
  for (size_t i = 0; i < n; ++i) {
    Vector2 cur = kids[i]->size();
    Vector2 s = cur;
    // Shared width leaves out the gaps: 380 inside, three children and spacing 10 give (380 - 20)
    // / 3 = 120 each.
    if (childControlWidth)
      s.x = childForceExpandWidth ? (innerW - spacing * static_cast<float>(n - 1)) / static_cast<float>(n)
                                  : Preferred(kids[i]).x;
    if (childControlHeight) s.y = childForceExpandHeight ? innerH : Preferred(kids[i]).y;
    // Padding larger than the rect would otherwise give negative sizes.
    if (s.x < 0) s.x = 0;
    if (s.y < 0) s.y = 0;
    sizes[i] = s;
    used += s.x;
  }
  float spare = innerW - used;
  float slotExtra = 0;
  // Three children of 100 with spacing 10 in 380 leave 60, so each slot grows by 20. Centred, the
  // children start at 10, 140 and 270. Spare is then cleared so that it does not shift the row as
  // well.
  if (spare > 0 && childForceExpandWidth && !childControlWidth) {
    slotExtra = spare / static_cast<float>(n);
    spare = 0;
  }
  // A row that is too wide starts at the left padding and runs over on the right, whatever the
  // alignment.
  float x = padding.left + (spare > 0 ? spare * fx : 0);
  for (size_t i = 0; i < n; ++i) {
    RectTransform* k = kids[i];
    Vector2 s = sizes[i];
    float slotW = s.x + slotExtra;
    float left = x + (slotW - s.x) * fx;
    float top = padding.top + (innerH - s.y) * fy;
    // With both anchors on one point the parent's size drops out, so sizeDelta is the child's size
    // and the next pass reads the same value back.
    k->anchorMin = k->anchorMax = {0, 1};
    k->sizeDelta = s;
    // The position is that of the pivot, with y up from the top edge: top 10, height 40 and pivot
    // 0.5 give -(10 + 20) = -30.
    k->anchoredPosition = {left + k->pivot.x * s.x, -(top + (1 - k->pivot.y) * s.y)};
    x += slotW + spacing;
  }
}

}  // namespace zorbly

