/*
 * Adds up the levels of the listed mode panels and the finished ones recorded in the profile, then
 * turns the two sums into one percentage for the bar and the text. The work happens in Show, so
 * progress made since the last visit appears at the next one. Without a profile the page still
 * opens, at 0 percent.
 */
#include "selection/GamemodsPage.h"

#include <string>

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Graphic.h"
#include "profile/UserData.h"
#include "selection/LevelSelectorPage.h"
#include "selection/ModData.h"

namespace zorbly {

void GamemodsPage::Show() {
  AbstractMenuPage::Show();
  GameManager* gm = GameManager::Instance();
  UserData* user = gm ? gm->userData.get() : nullptr;
  if (user && !user->playedModes) user->SetPlayedModes(true);

  // Show runs on every visit, so both sums restart here; otherwise the same levels would be added
  // again.
  totalLevels = 0;
  totalComplete = 0;
  for (const Ref<ModData>& r : modDataVect) {
    ModData* panel = r.get();
    if (!panel) continue;
    totalLevels += static_cast<int>(panel->levels.size());
    if (user)
      if (const std::vector<int>* done = user->GetModFinishedLevel(panel->playerType, panel->world))
        totalComplete += static_cast<int>(done->size());
  }
  // The two zeros leave the extreme list out. With 40 levels and a threshold of 3, one finished
  // level gives 2.5, cut to 2, and the label stays; two give 5 and it goes.
  const int perc = LevelSelectorPage::Percentage(totalComplete, 0, totalLevels, 0);
  if (user && perc >= percentageToHideModesLabel && user->displayModeLabel) user->SetDisplayModeLabel(false);
  SetPercentage(perc);
}

void GamemodsPage::SetPercentage(int perc) {
  if (Image* img = percentageSprite.get()) img->fillAmount = static_cast<float>(perc) / 100.0f;
  if (Text* t = percentageText.get()) t->text = std::to_string(perc) + "%";
}

void GamemodsPage::GoHome() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->BackPage();
}

static const bool kGamemodsPageRegistered =
    RegisterComponent<GamemodsPage>("GamemodsPage", [](FieldList<GamemodsPage>& f) {
      AddMenuPageFields(f);
      f.Add("modDataVect", &GamemodsPage::modDataVect);
      f.Add("percentageSprite", &GamemodsPage::percentageSprite);
      f.Add("percentageText", &GamemodsPage::percentageText);
      f.Add("percentageToHideModesLabel", &GamemodsPage::percentageToHideModesLabel);
      f.Method("GoHome", &GamemodsPage::GoHome);
    });

}  // namespace zorbly
