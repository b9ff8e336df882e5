/*
 * Shows the result of a won level. Start sorts the configured labels once and initialises them.
 * Each Show then finishes the level, hides the previous offer, shows the first available label in
 * priority order and refreshes the coin display. The buttons hand over to UIManager or to the
 * level itself, and a currency event rewrites the coin text while the page exists.
 */
#include "menus/WinPage.h"

#include <string>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "menus/GameOverLabel.h"
#include "menus/MainPage.h"
#include "menus/ScoreAnimation.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "platform/ui/Graphic.h"

namespace zorbly {

void WinPage::Start() {
  // Show walks sortedLabels, not labels, so until this has run the page shows no offer.
  sortedLabels = SortedByPriority(labels);
  EventManager::Instance().onRewardCurrency.Add(this, &WinPage::OnRewardCurrencyReceived);
  for (auto& l : sortedLabels)
    if (GameOverLabel* label = l.get()) label->Init();
}

void WinPage::Show() {
  AbstractMenuPage::Show();
  GameManager* gm = GameManager::Instance();
  if (LevelInfo* level = gm ? gm->currentLevel.get() : nullptr) {
    level->OnFinish();
    level->finished = true;
    if (Text* t = uiLevelName.get()) t->text = LevelName(*level);
  }
  // Only objects listed in activeLabels are switched off here, so whatever gets shown must be
  // recorded there or it would stay on beside the next offer.
  for (auto& g : activeLabels)
    if (GameObject* o = g.get()) o->SetActive(false);
  activeLabels.clear();
  Log::Info("Sorted labels count: " + std::to_string(sortedLabels.size()));
  for (auto& l : sortedLabels) {
    GameOverLabel* label = l.get();
    if (!label) continue;
    Log::Info(label->gameObject->name);
    if (!label->IsAvailable()) continue;
    label->gameObject->SetActive(true);
    label->Activate();
    label->Animate(true);
    activeLabels.emplace_back(label->gameObject);
    // The first available label wins and later ones are not even asked, so IsAvailable must not be
    // relied on for side effects.
    break;
  }
  UpdateStars();
}

std::string WinPage::LevelName(const LevelInfo& level) {
  return (level.isExtreme ? "EXTREME " : "LEVEL ") + std::to_string(level.levelIndex);
}

void WinPage::UpdateStars() {
  GameManager* gm = GameManager::Instance();
  int total = gm ? gm->totalCoins : 0;
  // The count starts at the total without this run's coins: with 120 coins in all and 20 from the
  // run it goes from 100 to 120. Outside a run there is nothing to count up.
  if (gm && gm->FromGame)
    if (ScoreAnimation* s = scoreAnim.get()) s->IncreaseScore(total - gm->levelCollectCoins, total);
  if (Text* t = uiCoins.get()) t->text = std::to_string(total);
}

void WinPage::OnApplicationPause(bool paused) {
  if (!paused) return;
  for (auto& l : sortedLabels)
    if (GameOverLabel* label = l.get()) label->Init();
}

void WinPage::OnRefreshButton() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  if (gm && gm->currentLevel) {
    LevelInfoPtr level = gm->currentLevel;  // the continue may start a new run
    level->OnContinue();
  }
}

void WinPage::OnHomeButton() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::MainPage);
}

void WinPage::OnStoreButton() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::CharacterSelectPage);
}

void WinPage::OnChangeSoundButton() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->OpenSoundPopup();
}

// The amount is ignored and the total read afresh, so totalCoins has to be updated before the
// event is raised.
void WinPage::OnRewardCurrencyReceived(int) {
  GameManager* gm = GameManager::Instance();
  if (Text* t = uiCoins.get()) t->text = std::to_string(gm ? gm->totalCoins : 0);
}

static const bool kWinPageRegistered = RegisterComponent<WinPage>("WinPage", [](FieldList<WinPage>& f) {
  AddMenuPageFields(f);
  f.Add("uiCoins", &WinPage::uiCoins);
  f.Add("uiLevelName", &WinPage::uiLevelName);
  f.Add("scoreAnim", &WinPage::scoreAnim);
  f.Add("labels", &WinPage::labels);
  f.Method("OnRefreshButton", &WinPage::OnRefreshButton);
  f.Method("OnHomeButton", &WinPage::OnHomeButton);
  f.Method("OnStoreButton", &WinPage::OnStoreButton);
  f.Method("OnChangeSoundButton", &WinPage::OnChangeSoundButton);
});

}  // namespace zorbly
