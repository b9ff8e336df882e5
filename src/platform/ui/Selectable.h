#pragma once
// Pressable controls: buttons and toggles.
#include "platform/scene/Reflection.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIEvents.h"

namespace zorbly {

// Tints put on the target graphic for each state.
struct ColorBlock {
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  template <class L>
  static void Reflect(L& f) {
    f.Add("normalColor", &ColorBlock::normalColor);
    f.Add("pressedColor", &ColorBlock::pressedColor);
    f.Add("disabledColor", &ColorBlock::disabledColor);
  }
};

class Selectable : public Component, public PointerHandler {
 public:
  Selectable() = default;

  bool interactable = true;  // false: still hit (blocks), but never pressed or clicked
  Ref<Graphic> targetGraphic;  // default: the graphic on this object
  ColorBlock colors;

  // Interactable here and in every CanvasGroup above.
  bool IsInteractable() const;
  // Pressed and the pointer still over it.
  bool isPressed() const { return pointerDown_ && pointerInside_; }
  // Puts the state's tint on the target graphic (the UI pass calls it every frame).
  virtual void UpdateVisual();

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnPointerEnter(const PointerEventData&) override { pointerInside_ = true; }
  void OnPointerExit(const PointerEventData&) override { pointerInside_ = false; }

 private:
  bool pointerDown_ = false;
  bool pointerInside_ = false;
};

class Button : public Selectable {
 public:
  ActionEvent onClick;
  void OnPointerClick(const PointerEventData&) override;
  // Clicks from code (no pointer): ignored when not interactable.
  void Press();
};

class Toggle;

// At most one toggle of a group is on; with allowSwitchOff = false one always is.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  void NotifyToggleOn(Toggle* t);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> Toggles() const;
};

class Toggle : public Selectable {
 public:
  bool isOn = true;
  Ref<Graphic> graphic;  // shown while on
  Ref<ToggleGroup> group;
  ValueEvent<bool> onValueChanged;

  // Changes the state; listeners hear about it (only when it changed).
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEventData&) override;
  void UpdateVisual() override;
  void Start() override;

 private:
  void Set(bool on, bool notify);
};

}  // namespace zorbly
