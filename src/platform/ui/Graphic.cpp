/*
 * Registers the drawable components with their scene fields and answers how large each would like
 * to be. Image and Text override PreferredSize with the size of their content and fall back to the
 * base version, which gives the current rect size. HorizontalLayoutGroup uses these answers when
 * it controls child sizes.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/UIBackend.h"

namespace zorbly {

namespace {
template <class T>
void GraphicFields(FieldList<T>& f) {
  f.Add("color", &T::color);
  f.Add("raycastTarget", &T::raycastTarget);
}
}  // namespace

static const bool kImageRegistered = RegisterComponent<Image>("Image", [](FieldList<Image>& f) {
  GraphicFields(f);
  f.Add("sprite", &Image::sprite);
  f.Add("imageType", &Image::imageType);
  f.Add("fillAmount", &Image::fillAmount);
  f.Add("fillMethod", &Image::fillMethod);
  f.Add("fillOrigin", &Image::fillOrigin);
  f.Add("fillClockwise", &Image::fillClockwise);
  f.Add("preserveAspect", &Image::preserveAspect);
});

static const bool kTextRegistered = RegisterComponent<Text>("Text", [](FieldList<Text>& f) {
  GraphicFields(f);
  f.Add("text", &Text::text);
  f.Add("fontSize", &Text::fontSize);
  f.Add("bold", &Text::bold);
  f.Add("alignment", &Text::alignment);
  f.Add("wrap", &Text::wrap);
});

static const bool kShadowRegistered = RegisterComponent<Shadow>("Shadow", [](FieldList<Shadow>& f) {
  f.Add("effectColor", &Shadow::effectColor);
  f.Add("effectDistance", &Shadow::effectDistance);
});

RectTransform* Graphic::rectTransform() const { return FastCast<RectTransform>(transform()); }

// An object whose transform is not a RectTransform reports an empty size.
Vector2 Graphic::PreferredSize() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->size() : Vector2{};
}

// The sprite's own rect counts, whatever size the image is stretched to now.
Vector2 Image::PreferredSize() const {
  if (sprite) return {sprite->rect.width, sprite->rect.height};
  return Graphic::PreferredSize();
}

Vector2 Text::PreferredSize() const {
  Vector2 s = ui_backend::MeasureText(text, fontSize, bold, 0);
  // Only the width is tested: when it is not positive, the measured height is dropped as well and
  // the rect size is used for both.
  return s.x > 0 ? s : Graphic::PreferredSize();
}

}  // namespace zorbly
