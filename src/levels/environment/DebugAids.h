#pragma once
// Development aids: reload the scene with the R key (Reset), and a preset background tint
// button (DebugPresetBGColor).
#include "platform/scene/Reflection.h"

namespace zorbly {

class Image;

class Reset : public Component {
 public:
  void Update() override;
};

class DebugPresetBGColor : public Component {
 public:
  Ref<Image> img;  // its colour is the preset
  void OnClick();
};

}  // namespace zorbly
