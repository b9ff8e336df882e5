#pragma once
// A text entry box: focused by a click, fed by the platform's text input.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace zorbly {

ZORBLY_ENUM(InputContentType, Standard, IntegerNumber)

class InputField : public Selectable {
 public:
  InputField() = default;

  std::string text;
  Ref<Text> textComponent;  // shows the text
  Ref<Graphic> placeholder;  // shown while the text is empty
  int characterLimit = 0;    // characters (not bytes); 0 = no limit
  InputContentType contentType = InputContentType::Standard;
  ValueEvent<std::string> onValueChanged;
  ValueEvent<std::string> onEndEdit;

  bool isFocused() const;
  void ActivateInputField();    // focus: typed text comes here
  void DeactivateInputField();  // ends editing (onEndEdit)
  // Sets the text from code, filtered and limited like typing; onValueChanged when it changed.
  void SetText(const std::string& value);
  // What the platform's text input sends: typed text, or a key (backspace, return).
  void ProcessTextInput(const std::string& typed, int key);

  void OnPointerClick(const PointerEventData&) override;
  void UpdateVisual() override;
  void OnDisable() override;

 private:
  std::string Filter(const std::string& current, const std::string& typed) const;
};

}  // namespace zorbly
