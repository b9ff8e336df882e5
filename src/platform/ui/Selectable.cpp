/*
 * Keeps the state of pressable controls and shows it on their graphics. Pointer handlers set the
 * pressed flags, which UpdateVisual turns into a tint; a click raises a button's event or flips a
 * toggle. A toggle's own changes go through Toggle::Set, which keeps the last one of a group on
 * where the group demands it and has the group switch the others off. A group holds no list of
 * members but searches the scene for them on each call.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"

namespace zorbly {

namespace {
template <class T>
void SelectableFields(FieldList<T>& f) {
  f.Add("interactable", &T::interactable);
  f.Add("targetGraphic", &T::targetGraphic);
  f.Add("colors", &T::colors);
}
}  // namespace

static const bool kButtonRegistered = RegisterComponent<Button>("Button", [](FieldList<Button>& f) {
  SelectableFields(f);
  f.Add("onClick", &Button::onClick);
  f.Method("Press", &Button::Press);
});

static const bool kToggleRegistered = RegisterComponent<Toggle>("Toggle", [](FieldList<Toggle>& f) {
  SelectableFields(f);
  f.Add("isOn", &Toggle::isOn);
  f.Add("graphic", &Toggle::graphic);
  f.Add("group", &Toggle::group);
  f.Add("onValueChanged", &Toggle::onValueChanged);
  f.Method("SetIsOn", &Toggle::SetIsOn);
});

static const bool kToggleGroupRegistered = RegisterComponent<ToggleGroup>("ToggleGroup", [](FieldList<ToggleGroup>& f) {
  f.Add("allowSwitchOff", &ToggleGroup::allowSwitchOff);
});

// ---- Selectable --------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
  // One enabled CanvasGroup with interactable off, on this object or an ancestor, is enough to
  // block the control.
  if (!interactable) return false;
  for (GameObject* o = gameObject; o; o = o->parentObject())
    for (auto* g : o->GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  pointerDown_ = pointerInside_ = false;
  // The UI pass skips disabled components, so a pressed tint would otherwise stay on the graphic.
  if (Graphic* g = targetGraphic.get()) g->SetTint(colors.normalColor);
}

void Selectable::OnPointerDown(const PointerEventData&) {
  // A press that begins while the control is not interactable stays unpressed, even if the control
  // becomes interactable under the finger.
  if (IsInteractable()) pointerDown_ = true;
}

void Selectable::OnPointerUp(const PointerEventData&) { pointerDown_ = false; }

void Selectable::UpdateVisual() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  if (!IsInteractable()) g->SetTint(colors.disabledColor);
  else if (isPressed()) g->SetTint(colors.pressedColor);
  else g->SetTint(colors.normalColor);
}

// ---- Button ------------------------------------------------------------------------------

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle ------------------------------------------------------------------------------

void Toggle::Start() {
  // Members of a group that start on switch the others off: one stays on.
  if (ToggleGroup* g = group.get(); g && isOn) g->NotifyToggleOn(this);
  // isOn can be filled in as a registered field without SetIsOn, so the graphic is matched to it
  // here.
  UpdateVisual();
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group.get();
  if (!on && isOn && g && !g->allowSwitchOff) {
    // The last one on stays on.
    bool otherOn = false;
    for (Toggle* t : g->Toggles())
      if (t != this && t->isOn) otherOn = true;
    if (!otherOn) return;
  }
  if (isOn == on) return;
  // Changed before the group is told, because NotifyToggleOn runs the other toggles' listeners and
  // they should find this one on already. Those listeners run before this toggle's own, and also
  // when notify is false.
  isOn = on;
  if (on && g) g->NotifyToggleOn(this);
  UpdateVisual();
  if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn);
}

void Toggle::UpdateVisual() {
  Selectable::UpdateVisual();
  if (Graphic* g = graphic.get(); g && g->enabled() != isOn) g->SetEnabled(isOn);
}

// ---- ToggleGroup -------------------------------------------------------------------------

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  if (!gameObject || !gameObject->scene()) return out;
  for (Toggle* t : gameObject->scene()->FindObjectsOfType<Toggle>())
    if (t->group.get() == this) out.push_back(t);
  return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
  for (Toggle* t : Toggles())
    if (t != on && t->isOn) {
      // Written directly instead of through Set, so the group's rule is not applied again and this
      // method is not re-entered from here.
      t->isOn = false;
      t->UpdateVisual();
      t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : Toggles())
    if (t->isOn) return true;
  return false;
}

}  // namespace zorbly
