/*
 * Edits a line of text held as UTF-8 and tells listeners about changes. A click asks UI for focus,
 * typed text goes through ProcessTextInput and Filter into `text`, and UpdateVisual copies the
 * result to the text component. Return or disabling the field ends the edit through
 * DeactivateInputField, which raises onEndEdit only if the field had focus.
 */
#include "platform/ui/InputField.h"

#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "platform/ui/UIBackend.h"

namespace zorbly {

static const bool kInputFieldRegistered = RegisterComponent<InputField>("InputField", [](FieldList<InputField>& f) {
  f.Add("interactable", &InputField::interactable);
  f.Add("targetGraphic", &InputField::targetGraphic);
  f.Add("colors", &InputField::colors);
  f.Add("text", &InputField::text);
  f.Add("textComponent", &InputField::textComponent);
  f.Add("placeholder", &InputField::placeholder);
  f.Add("characterLimit", &InputField::characterLimit);
  f.Add("contentType", &InputField::contentType);
  f.Add("onValueChanged", &InputField::onValueChanged);
  f.Add("onEndEdit", &InputField::onEndEdit);
  f.Method("SetText", &InputField::SetText);
  f.Method("ActivateInputField", &InputField::ActivateInputField);
});

namespace {
size_t CountChars(const std::string& s) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte "é" adds
  // one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

bool InputField::isFocused() const { return UI::focusedField() == this; }

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  UI::SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  // Focus is dropped before the event, so a handler that focuses a field is not undone here.
  UI::SetFocus(nullptr);
  onEndEdit.Invoke(text);
}

// Appends the accepted characters of `typed` to `current`, which is itself not checked again. With
// a limit of 5, "abc" plus "defg" gives "abcde".
std::string InputField::Filter(const std::string& current, const std::string& typed) const {
  std::string out = current;
  size_t count = CountChars(out);
  for (size_t i = 0; i < typed.size();) {
    unsigned char c = static_cast<unsigned char>(typed[i]);
    // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes. A stray byte counts as one,
    // which keeps the loop moving.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    std::string ch = typed.substr(i, len);
    i += len;
    if (characterLimit > 0 && static_cast<int>(count) >= characterLimit) break;
    if (c < 0x20 && len == 1) continue;  // control characters
    if (contentType == InputContentType::IntegerNumber) {
      bool digit = len == 1 && c >= '0' && c <= '9';
      // A minus passes only as the very first character, so "-12" is kept and "1-2" becomes "12".
      bool sign = len == 1 && c == '-' && out.empty();
      if (!digit && !sign) continue;
    }
    out += ch;
    ++count;
  }
  return out;
}

// Starts from an empty string, so the value replaces the old text. It works on a field that is not
// interactable too, unlike typing.
void InputField::SetText(const std::string& value) {
  std::string v = Filter("", value);
  if (v == text) return;
  text = v;
  onValueChanged.Invoke(text);
}

void InputField::ProcessTextInput(const std::string& typed, int key) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (key == 8) {  // backspace: one character, not one byte
    if (text.empty()) return;
    // Steps back over continuation bytes to the lead byte. For "aé" (three bytes) i goes from 2 to
    // 1, and erasing from there leaves "a".
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
    onValueChanged.Invoke(text);
    return;
  }
  if (key == 13) {
    DeactivateInputField();
    return;
  }
  std::string v = Filter(text, typed);
  // Input that was filtered out completely raises no event.
  if (v == text) return;
  text = v;
  onValueChanged.Invoke(text);
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
  // Must end the edit here, or a disabled field would keep the focus.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::UpdateVisual() {
  Selectable::UpdateVisual();
  if (Text* t = textComponent.get()) {
    // A caret that blinks twice a second while editing.
    bool caret = isFocused() && static_cast<long long>(Time::unscaledTime * 2) % 2 == 0;
    // The caret goes only into the displayed copy, never into `text`.
    t->text = caret ? text + "|" : text;
  }
  // Depends on `text`, not on the caret, so an empty field keeps its placeholder while focused.
  // SetEnabled is called only when the state differs.
  if (Graphic* p = placeholder.get(); p && p->enabled() != text.empty()) p->SetEnabled(text.empty());
}

}  // namespace zorbly
