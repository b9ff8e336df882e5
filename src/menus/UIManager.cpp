/*
 * Keeps one menu page current, moves between pages and passes popup requests on to the configured
 * popups. A page change first lets the old page hide and then shows the new one from the hide
 * callback, so currentPage and currentPageIndex keep describing the old page until that callback
 * runs. Popups are separate from this: they open over the current page, and while one is open the
 * back key is ignored. The manager also reports the page, popups and visible texts to the
 * automation hooks, which it installs in Awake and removes in OnDestroy.
 */
#include "menus/UIManager.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/Saturating.h"
#include "platform/io/Json.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/render/ScreenEffects.h"
#include "platform/scene/Scene.h"
#include "platform/services/Automation.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/UserData.h"

namespace zorbly {

// Set by the first manager to wake and cleared when that one is destroyed, so it can be null early
// and late in the program's life.
UIManager* UIManager::instance = nullptr;

// A second manager destroys its own object and returns before isInstance_ is set, so neither its
// Awake nor its OnDestroy disturbs the hooks of the first.
void UIManager::Awake() {
  if (instance && instance != this) {
    Destroy(gameObject);
    return;
  }
  instance = this;
  isInstance_ = true;
  // A wrong page count is only logged, because ChangePage checks the index and the slot again. The
  // order matters as much as the count: a page's enum value is its position in menuPages.
  if (menuPages.size() != static_cast<size_t>(kPageCount))
    Log::Error("UIManager: " + std::to_string(menuPages.size()) + " pages configured, " + std::to_string(kPageCount) +
               " expected (one per page in MenuPages order)");
  Automation::SetPageProvider([this] { return CurrentPageName(); });
  Automation::SetPopupsProvider([this] { return OpenPopupNames(); });
  Automation::SetTextsProvider([this] { return VisibleTexts(); });
  // A script's `open NAME`: the page change a button would ask for, so a page can be tried
  // without playing the way that leads to it.
  Automation::SetAction("open page", [this](const std::string& name, std::string& error) {
    // INVALID_PAGE is a real enumerator and could parse as a name, so it is refused explicitly,
    // with the same error as an unknown name.
    MenuPages page{};
    if (!TryParseEnum(name, page) || page == MenuPages::INVALID_PAGE) {
      error = "no page is called " + name;
      return false;
    }
    ChangePage(page);
    return true;
  });
  // The returned handle is kept because removing a dump provider needs it, unlike the other hooks,
  // which are cleared by setting an empty one.
  dumpProvider_ = Automation::AddDumpProvider([this](Json& out) {
    out["page"] = CurrentPageName();
    out["pageIndex"] = currentPageIndex;
  });
}

void UIManager::Update() {
  if (Input::GetBackDown()) HandleBack();
}

// Answers the back key by pressing a button of the current page, so the key does exactly what a
// tap on that button would. Returns false when nothing was pressed: no page, a page in the middle
// of its animation, an open popup, or no usable button.
bool UIManager::HandleBack() {
  // The names pages give their back buttons in scene data, most specific first.
  static const char* const kBackButtons[] = {"ResumeButton", "PauseButton", "BackButton"};
  AbstractMenuPage* page = currentPage.get();
  if (!page || page->inAnimation || !OpenPopupNames().empty()) return false;
  // The names form the outer loop, so their order wins over the order of the buttons in the page.
  // If ResumeButton and PauseButton are both usable, ResumeButton is pressed; if the former is
  // hidden or not interactable, the search moves on to PauseButton.
  const std::vector<Button*> buttons = page->GetComponentsInChildren<Button>();
  for (const char* name : kBackButtons)
    for (Button* b : buttons)
      if (b->gameObject->name == name && b->isActiveAndEnabled() && b->IsInteractable()) {
        b->Press();
        return true;
      }
  return false;
}

// The hooks capture this, so they have to go before the object does; otherwise automation would
// call into a destroyed manager. A duplicate installed none and leaves early.
void UIManager::OnDestroy() {
  if (!isInstance_) return;
  Automation::SetPageProvider({});
  Automation::SetPopupsProvider({});
  Automation::SetTextsProvider({});
  Automation::SetAction("open page", nullptr);
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
  if (instance == this) instance = nullptr;
}

std::string UIManager::CurrentPageName() const {
  // Before the first change no page is up (the index already reads MainPage).
  if (!currentPage) return {};
  return ToString(static_cast<MenuPages>(currentPageIndex));
}

// Requests a page by its position in menuPages. An index out of range or an empty slot is logged
// and leaves the current page up. A request made while the current page is animating returns
// before the hint or lastPageIndex is touched.
void UIManager::ChangePage(MenuPages page) {
  int index = static_cast<int>(page);
  if (index < 0 || index >= static_cast<int>(menuPages.size()) || !menuPages[static_cast<size_t>(index)]) {
    Log::Error("UIManager.ChangePage: no page configured for " + std::to_string(index) + " (" + ToString(page) + ")");
    return;
  }
  AbstractMenuPage* current = currentPage.get();
  if (current && current->inAnimation) return;  // dropped, not queued
  if (doubleTapHint) doubleTapHint->SetActive(false);
  // Remembers where BackPage should lead. The win page is replaced by the main page, so going back
  // from a page opened on the win page does not show the result again.
  lastPageIndex = currentPageIndex == static_cast<int>(MenuPages::WinPage) ? static_cast<int>(MenuPages::MainPage)
                                                                            : currentPageIndex;
  AbstractMenuPage* next = menuPages[static_cast<size_t>(index)].get();
  if (current && current != next) {
    Ref<UIManager> self(this);
    Ref<AbstractMenuPage> target(next);
    // The callback may run after an animation, so it holds Ref handles and tests them again
    // instead of trusting raw pointers. The current page and index are set before Show, so code
    // run by Show already sees the new page.
    current->Hide([self, target, index] {
      UIManager* ui = self.get();
      if (!ui || !target) return;
      ui->currentPage = target;
      ui->currentPageIndex = index;
      target->Show();
    });
    return;
  }
  // Reached when no page is up yet or when the current page is requested again; there is nothing
  // to hide, so Show is called at once.
  currentPage = next;
  next->Show();
  currentPageIndex = index;
}

// Goes back one step and then to the main page. The target is read first because ChangePage
// overwrites lastPageIndex with currentPageIndex, which is set to MainPage here. From levels to
// characters, the first back leads to levels and leaves MainPage as the next target, so two pages
// cannot send the player back and forth.
void UIManager::BackPage() {
  int target = lastPageIndex;
  currentPageIndex = static_cast<int>(MenuPages::MainPage);
  // The prize page is not returned to; the main page takes its place.
  if (target == static_cast<int>(MenuPages::WinAPrizePage)) {
    lastPageIndex = static_cast<int>(MenuPages::MainPage);
    target = lastPageIndex;
  }
  ChangePage(static_cast<MenuPages>(target));
}

// Shows the hint, counts the viewing in the user data and starts the timer that hides it. A page
// change hides it earlier. The count saturates, so it stays at its maximum instead of overflowing.
void UIManager::DisplayHint() {
  if (doubleTapHint) doubleTapHint->SetActive(true);
  if (GameManager* gm = GameManager::Instance(); gm && gm->userData)
    gm->userData->SetDoubleTapTimesViewed(SaturatingAdd(gm->userData->doubleTapTimesViewed, 1));
  StartRoutine(HideHintAfter(secondsToDisplayDoubleTapHint));
}

Routine UIManager::HideHintAfter(float seconds) {
  co_await WaitSeconds(seconds);
  OnHideHint();
}

void UIManager::OnHideHint() {
  if (doubleTapHint) doubleTapHint->SetActive(false);
}

void UIManager::Flash() { ScreenEffects::Flash(flashColor, flashSeconds); }

// Unlike the calls that go through Popup, a missing continue popup is not logged here and simply
// counts as not offering.
bool UIManager::IsContinuePopupAvtive() const { return continuePopup && continuePopup->IsInContinue(); }

// Lists popups in the fixed order below, not in the order they were opened. One whose root sits
// under an inactive parent is left out even if it calls itself open. A new popup field must be
// added here too, or the back key and the text report will not notice it.
std::vector<MenuPopup*> UIManager::OpenPopups() const {
  std::vector<MenuPopup*> out;
  for (const Ref<MenuPopup>* p : {&informationPopup, &confPopup, &unlockLevelPopup, &soundPopup, &continuePopup,
                                  &reviewPopup, &invitePopup, &notificationPopup, &fetchPopup, &nextStarPopup,
                                  &privacyPopup}) {
    MenuPopup* m = p->get();
    if (m && m->isOpen() && m->background->activeInHierarchy()) out.push_back(m);
  }
  return out;
}

std::vector<std::string> UIManager::OpenPopupNames() const {
  std::vector<std::string> out;
  for (MenuPopup* m : OpenPopups()) out.push_back(m->gameObject->name);
  return out;
}

// Collects pairs of scene path and text, first from the current page and then from the open
// popups. Labels that are disabled, empty or fully transparent are skipped.
std::vector<std::pair<std::string, std::string>> UIManager::VisibleTexts() const {
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<const Text*> seen;
  auto gather = [&](const GameObject* root) {
    if (!root || !root->activeInHierarchy()) return;
    for (const Text* t : root->GetComponentsInChildren<Text>()) {
      if (!t->enabled() || t->text.empty() || t->color.a <= 0) continue;
      // A popup may sit inside the page or another popup, so a label can be met twice; it is
      // reported once.
      if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
      seen.push_back(t);
      out.emplace_back(t->transform()->Path(), t->text);
    }
  };
  if (AbstractMenuPage* page = currentPage.get()) gather(page->gameObject);
  // A popup's content is under its root (`background`), wherever its component sits.
  for (MenuPopup* m : OpenPopups()) gather(m->background.get());
  return out;
}

// Common lookup for the forwarders below. A popup that is not configured gives a logged error and
// null, and the forwarder then drops the request along with its callbacks; the second argument
// serves only that message.
MenuPopup* UIManager::Popup(const Ref<MenuPopup>& p, const char* what) const {
  if (MenuPopup* m = p.get()) return m;
  Log::Error(std::string("UIManager: the ") + what + " popup is not configured");
  return nullptr;
}

void UIManager::OpenInformationPopup(const std::string& title, const std::string& info, const std::string& okText,
                                     MenuPopup::OnOk onOk) {
  if (MenuPopup* m = Popup(informationPopup, "information")) m->OpenPopup(title, info, okText, std::move(onOk));
}
void UIManager::CloseInformationPopup() {
  if (MenuPopup* m = Popup(informationPopup, "information")) m->ClosePopup();
}
void UIManager::StartInformationPopupAnimation() {
  if (MenuPopup* m = Popup(informationPopup, "information")) m->StartWaitAnim();
}
void UIManager::ChangeInformationButtonText(const std::string& okText, const std::string& infoText) {
  if (MenuPopup* m = Popup(informationPopup, "information")) m->ChangeText(okText, infoText);
}
void UIManager::OpenConfirmationPopup(const std::string& title, const std::string& info, const std::string& okText,
                                      const std::string& cancelText, MenuPopup::OnOk onOk, MenuPopup::OnCancel onCancel) {
  if (MenuPopup* m = Popup(confPopup, "confirmation"))
    m->OpenPopup(title, info, okText, cancelText, std::move(onOk), std::move(onCancel));
}
void UIManager::CloseConfirmationPopup() {
  if (MenuPopup* m = Popup(confPopup, "confirmation")) m->ClosePopup();
}
void UIManager::StartConfirmationPopupAnimation() {
  if (MenuPopup* m = Popup(confPopup, "confirmation")) m->StartWaitAnim();
}
void UIManager::OpenFetchPopup(const std::string& title, const std::string& info, const std::string& okText,
                               const std::string& cancelText, MenuPopup::OnOk onOk, MenuPopup::OnCancel onCancel) {
  if (MenuPopup* m = Popup(fetchPopup, "fetch"))
    m->OpenPopup(title, info, okText, cancelText, std::move(onOk), std::move(onCancel));
}
void UIManager::CloseFetchPopup() {
  if (MenuPopup* m = Popup(fetchPopup, "fetch")) m->ClosePopup();
}
// Calls the idle animation, where the information and confirmation popups use the wait animation.
void UIManager::StartFetchPopupAnim() {
  if (MenuPopup* m = Popup(fetchPopup, "fetch")) m->StartIdleAnim();
}
void UIManager::OpenUnlockLevelPopup(MenuPopup::OnOk onOk) {
  if (MenuPopup* m = Popup(unlockLevelPopup, "unlock-level")) m->OpenPopup(std::move(onOk));
}
void UIManager::OpenCheckpointContinuePopup(MenuPopup::OnOk onOk, MenuPopup::OnCancel onCancel, MenuPopup::OnOk onTap) {
  if (MenuPopup* m = Popup(continuePopup, "continue")) m->OpenPopup(std::move(onOk), std::move(onCancel), std::move(onTap));
}
void UIManager::OpenSoundPopup() {
  if (MenuPopup* m = Popup(soundPopup, "sound")) m->OpenPopup();
}
// Calls Open directly, as the privacy popup does, so an override of OpenPopup is not involved.
void UIManager::OpenInvitePopup() {
  if (MenuPopup* m = Popup(invitePopup, "invite")) m->Open();
}
void UIManager::OpenPrivacyPopup() {
  if (MenuPopup* m = Popup(privacyPopup, "privacy")) m->Open();
}
// The popup is looked up before the routine starts, so a missing one is logged at the request and
// not 1.5 seconds later.
void UIManager::OpenRatePopup() {
  if (Popup(reviewPopup, "review")) StartRoutine(OpenAfter(1.5f, reviewPopup, false));
}
// Passes true so that the popup is opened through Enter, which a popup can override separately
// from OpenPopup.
void UIManager::OpenNotificationPopup() {
  if (Popup(notificationPopup, "notification")) StartRoutine(OpenAfter(1.5f, notificationPopup, true));
}

// The Ref is taken by value so that the routine owns its copy across the wait, and it is tested
// afterwards because the popup may have been destroyed meanwhile.
Routine UIManager::OpenAfter(float seconds, Ref<MenuPopup> popup, bool enter) {
  co_await WaitSeconds(seconds);
  if (MenuPopup* m = popup.get()) {
    if (enter) m->Enter();
    else m->OpenPopup();
  }
}

// Only these five methods can be reached by name; the other popup requests carry callbacks or
// texts, or are made from code.
static const bool kUIManagerRegistered = RegisterComponent<UIManager>("UIManager", [](FieldList<UIManager>& f) {
  f.Add("menuPages", &UIManager::menuPages);
  f.Add("secondsToDisplayDoubleTapHint", &UIManager::secondsToDisplayDoubleTapHint);
  f.Add("informationPopup", &UIManager::informationPopup);
  f.Add("confPopup", &UIManager::confPopup);
  f.Add("unlockLevelPopup", &UIManager::unlockLevelPopup);
  f.Add("soundPopup", &UIManager::soundPopup);
  f.Add("continuePopup", &UIManager::continuePopup);
  f.Add("reviewPopup", &UIManager::reviewPopup);
  f.Add("invitePopup", &UIManager::invitePopup);
  f.Add("notificationPopup", &UIManager::notificationPopup);
  f.Add("fetchPopup", &UIManager::fetchPopup);
  f.Add("nextStarPopup", &UIManager::nextStarPopup);
  f.Add("privacyPopup", &UIManager::privacyPopup);
  f.Add("doubleTapHint", &UIManager::doubleTapHint);
  f.Add("flashColor", &UIManager::flashColor);
  f.Add("flashSeconds", &UIManager::flashSeconds);
  f.Method("ChangePage", &UIManager::ChangePage);
  f.Method("BackPage", &UIManager::BackPage);
  f.Method("OpenSoundPopup", &UIManager::OpenSoundPopup);
  f.Method("OpenInvitePopup", &UIManager::OpenInvitePopup);
  f.Method("OpenPrivacyPopup", &UIManager::OpenPrivacyPopup);
});

}  // namespace zorbly
