#pragma once
// Things a canvas draws: images, texts, and the drop shadow they honour.
#include <memory>
#include <string>

#include "platform/render/ColorTarget.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"

namespace zorbly {

class Graphic : public Component, public ColorTarget {
 public:
  Graphic() = default;

  Color color = Color::white();
  bool raycastTarget = true;  // hit by the pointer (blocks what is under it)

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

  // Set by selectables from their state; multiplies `color` when drawn. Not reflected: a
  // copy starts untinted.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }

  RectTransform* rectTransform() const;
  // Natural size in canvas units, for layout groups that control child sizes.
  virtual Vector2 PreferredSize() const;

 private:
  Color tint_ = Color::white();
};

// Simple: stretched over the rect. Sliced: nine-slice by the sprite's border.
// Filled: cut by fillAmount (any type is cut when fillAmount < 1).
ZORBLY_ENUM(ImageType, Simple, Sliced, Filled)

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;  // none: a solid rect of `color`
  ImageType imageType = ImageType::Simple;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  Vector2 PreferredSize() const override;
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 32;  // canvas units
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines at the rect's width

  Vector2 PreferredSize() const override;
};

class Shadow : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};  // canvas units, y up
};

}  // namespace zorbly
