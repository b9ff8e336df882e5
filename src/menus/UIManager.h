#pragma once
// The page manager: holds the pages (one per MenuPages value, in that order) and the popups,
// performs page changes and the back step, and forwards popup requests to the right popup.
// Exactly one page is current; a change plays the old page's hide clip before the new page
// is shown, and is refused while the current page is animating.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameEnums.h"
#include "menus/AbstractMenuPage.h"
#include "menus/MenuPopup.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class UIManager : public Component {
 public:
  UIManager() = default;

  static UIManager* Instance() { return instance; }

  std::vector<Ref<AbstractMenuPage>> menuPages;
  Ref<AbstractMenuPage> currentPage;
  int currentPageIndex = 0;
  int lastPageIndex = 0;
  float secondsToDisplayDoubleTapHint = 5;

  Ref<MenuPopup> informationPopup;
  Ref<MenuPopup> confPopup;
  Ref<MenuPopup> unlockLevelPopup;
  Ref<MenuPopup> soundPopup;
  Ref<MenuPopup> continuePopup;
  Ref<MenuPopup> reviewPopup;
  Ref<MenuPopup> invitePopup;
  Ref<MenuPopup> notificationPopup;
  Ref<MenuPopup> fetchPopup;
  Ref<MenuPopup> nextStarPopup;
  Ref<MenuPopup> privacyPopup;
  Ref<GameObject> doubleTapHint;
  // The screen flash of a perfect shot.
  Color flashColor{1, 1, 1, 0.8f};
  float flashSeconds = 0.25f;

  void ChangePage(MenuPages page);
  void BackPage();
  void DisplayHint();
  void OnHideHint();
  void Flash();
  bool IsContinuePopupAvtive() const;

  void OpenInformationPopup(const std::string& title, const std::string& info, const std::string& okText,
                            MenuPopup::OnOk onOk);
  void CloseInformationPopup();
  void StartInformationPopupAnimation();
  void ChangeInformationButtonText(const std::string& okText, const std::string& infoText);
  void OpenConfirmationPopup(const std::string& title, const std::string& info, const std::string& okText,
                             const std::string& cancelText, MenuPopup::OnOk onOk, MenuPopup::OnCancel onCancel);
  void CloseConfirmationPopup();
  void StartConfirmationPopupAnimation();
  void OpenFetchPopup(const std::string& title, const std::string& info, const std::string& okText,
                      const std::string& cancelText, MenuPopup::OnOk onOk, MenuPopup::OnCancel onCancel);
  void CloseFetchPopup();
  void StartFetchPopupAnim();
  void OpenUnlockLevelPopup(MenuPopup::OnOk onOk);
  void OpenCheckpointContinuePopup(MenuPopup::OnOk onOk, MenuPopup::OnCancel onCancel, MenuPopup::OnOk onTap);
  void OpenSoundPopup();
  void OpenInvitePopup();
  void OpenPrivacyPopup();
  // These two open their popup after 1.5 s; nothing cancels the wait.
  void OpenRatePopup();
  void OpenNotificationPopup();

  // The popups that are open now, in configuration order, and their object names (the
  // object that carries the popup component: "InformationPopup", "ConfirmationPopup", ...).
  std::vector<MenuPopup*> OpenPopups() const;
  std::vector<std::string> OpenPopupNames() const;
  // What the player can read now: every active, non-empty UI text of the current page and
  // the open popups, as (object path, text), page first, each in hierarchy order.
  std::vector<std::pair<std::string, std::string>> VisibleTexts() const;
  std::string CurrentPageName() const;  // "" before the first page change

  // The platform's back action (Escape): presses the current page's back button, the first
  // active, interactable button under the page named ResumeButton, PauseButton or BackButton
  // (in that order: on a run it resumes from the pause card, else pauses). Nothing while a
  // popup is open or the page is animating. True when a button was pressed.
  bool HandleBack();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The popup behind a forwarder, or null with a logged error.
  MenuPopup* Popup(const Ref<MenuPopup>& p, const char* what) const;
  Routine HideHintAfter(float seconds);
  Routine OpenAfter(float seconds, Ref<MenuPopup> popup, bool enter);

  static UIManager* instance;
  bool isInstance_ = false;
  int dumpProvider_ = 0;
};

}  // namespace zorbly
