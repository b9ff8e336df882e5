#pragma once
// The privacy notice, read from a text resource of the game, and the way to change the advert
// consent: the edit button asks the advert service to show its consent prompt again.
#include <string>

#include "menus/MenuPopup.h"

namespace zorbly {

class Text;

class PrivacyPopup : public MenuPopup {
 public:
  // ---- configured ----
  std::string privacyFile = "texts/privacy";  // assets/texts/privacy.txt
  Ref<Text> privacyText;

  static constexpr const char* kMissingText = "The privacy notice could not be loaded. Please try again later.";

  void OnEditButton();
  void OnCloseButton();

  void Awake() override;
};

}  // namespace zorbly
