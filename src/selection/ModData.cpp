/*
 * Shows one mode's progress from the profile and runs its endless course from start to result.
 * Init turns the profile's record into texts, star images and the score the next popup waits for.
 * A normal game hands the level list over through the game manager, while an endless one passes a
 * callback that brings the coins back to OnLoseEndless. A new best is stored with its stars and
 * can then lead, one second later, to the next-star popup.
 */
#include "selection/ModData.h"

#include <climits>
#include <memory>
#include <string>

#include "core/Descriptors.h"
#include "core/GameManager.h"
#include "core/LevelInfo.h"
#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/io/Log.h"
#include "platform/ui/Graphic.h"
#include "popups/NextStarPopup.h"
#include "profile/UserData.h"
#include "selection/LevelSelectorBase.h"
#include "services/SocialManager.h"

namespace zorbly {

namespace {
void Show(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* text = t.get()) text->text = s;
}
UserData* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->userData.get() : nullptr;
}
}  // namespace

LevelInformation* ModData::Info() const {
  UserData* user = Profile();
  return user ? user->GetModInfo(playerType, world) : nullptr;
}

void ModData::OnEnable() { Init(Info()); }

void ModData::Init(const LevelInformation* levelinfo) {
  if (!levelinfo) return;
  const int done = static_cast<int>(levelinfo->finishedLevels.size());
  const int count = static_cast<int>(levels.size());
  SetText(uiLevelCurrent, std::to_string(done));
  SetText(uiLevelMax, " / " + std::to_string(count));
  Show(modeFinished, done == count);
  // The count is tested because a mode with no levels would divide by zero; 3 levels done of 12
  // fill the bar to 0.25.
  if (Image* bar = progressBar.get()) bar->fillAmount = count > 0 ? static_cast<float>(done) / count : 0.f;

  topToBottom = levelinfo->topToBottom;

  const int stars = levelinfo->currentStars;
  Show(uiZeroStar, stars != 1 && stars != 2 && stars != 3);
  Show(uiFirstStar, stars == 1);
  Show(uiSecondStar, stars == 2);
  Show(uiThirdStar, stars == 3);
  Show(endlessModeFinished, stars == 3);
  switch (stars) {
    case 3:
      SetText(uiEndlessNext, "");
      // With three stars there is no further goal, so the threshold becomes the largest int and
      // ordinary scores no longer open the popup.
      nextStarTreshold = INT_MAX;
      break;
    case 2:
      SetText(uiEndlessNext, " | " + std::to_string(thirdStarLimit));
      nextStarTreshold = thirdStarLimit;
      break;
    case 1:
      SetText(uiEndlessNext, " | " + std::to_string(secondStarLimit));
      nextStarTreshold = secondStarLimit;
      break;
    default:
      SetText(uiEndlessNext, " | " + std::to_string(firstStarLimit));
      nextStarTreshold = firstStarLimit;
      break;
  }
  SetText(uiEndlessCurrent, std::to_string(levelinfo->endlessMaxScore));
}

// With limits 10, 25 and 50, a score of 30 gives two stars. A score equal to a limit already earns
// that limit's star, and the bands only work with ascending limits.
int ModData::StarsNb(int score) const {
  int stars = 0;
  if (score >= firstStarLimit && score < secondStarLimit) stars = 1;
  else if (score >= secondStarLimit && score < thirdStarLimit) stars = 2;
  else if (score >= thirdStarLimit) stars = 3;
  // A weak run takes no stars away: one star by score with two in the profile returns two.
  if (const LevelInformation* info = Info(); info && info->currentStars > stars) stars = info->currentStars;
  return stars;
}

void ModData::OnPlayNormalMode() {
  PlayButtonSound();
  Log::Info(std::string("Top to bottom: ") + BoolText(topToBottom));
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const LevelInformation* info = Info();
  // Set before the page change, because ModLevelSelectorPage::Show reads this object and goes to
  // the main page without it. With no profile record a default one is used.
  gm->currentPageLevel = std::make_shared<LevelParameters>(levels, info ? *info : LevelInformation(), playerVisual,
                                                           playerType, world);
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::ModLevelSelector);
}

void ModData::OnPlayEndlessMode() {
  PlayButtonSound();
  UserData* user = Profile();
  const int best = user ? user->GetModeEndless(playerType, world) : 0;
  // The callback holds a reference instead of this, since the panel may be gone when the run ends;
  // the coins are then dropped.
  Ref<ModData> self(this);
  auto level = std::make_shared<LevelInfo>(world, playerType, playerVisual, endlessLevel, true, false, true, 0, 0, best,
                                           topToBottom, OnLevelAction{}, [self](int coins) {
                                             if (ModData* panel = self.get()) panel->OnLoseEndless(coins);
                                           });
  LevelSelectorBase::StartLevel(level);
}

void ModData::OnLoseEndless(int score) {
  GameManager* gm = GameManager::Instance();
  // The multiplier is taken out before the comparison with the stored best: 60 coins at a
  // multiplier of 2 count as 30. A multiplier of zero or less leaves the coins unchanged.
  if (gm && gm->CoinMultiplier > 0) score /= gm->CoinMultiplier;
  UserData* user = Profile();
  // Equalling the best is not enough. ShowNextStarPopup reads best and stars from the profile, so
  // both are stored before OnPlayerDeath schedules it.
  if (user && user->GetModeEndless(playerType, world) < score) {
    if (SocialManager* social = gm ? gm->social.get() : nullptr) social->PostToLeaderboard(score, playerType, world);
    user->SetModEndless(playerType, world, score);
    user->SetModCurrentStars(playerType, world, StarsNb(score));
    OnPlayerDeath();
  }
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::GameOverPage);
}

void ModData::OnPlayerDeath() {
  GameManager* gm = GameManager::Instance();
  const LevelInfo* level = gm ? gm->currentLevel.get() : nullptr;
  // The descriptor holds the type as it was built: a default variant played in the main
  // scene is the player's own variant, so compare with the same substitution.
  if (level && level->isendless && level->currentGameplay == LevelInfo::GetUserDefaultType(playerType))
    Invoke(&ModData::ShowNextStarPopup, 1.0f);
}

// Finds the band of the best score and goes on only if that best has reached the threshold. With
// limits 10, 25 and 50 and a threshold of 10, a best of 30 announces 50 as the next goal; a jump
// straight to 55 opens a single popup with INT_MAX, meaning no further star.
void ModData::ShowNextStarPopup() {
  const LevelInformation* info = Info();
  if (!info) return;
  const int best = info->endlessMaxScore;
  int nextPoints = 0;
  if (best >= firstStarLimit && best < secondStarLimit && best >= nextStarTreshold) {
    nextPoints = secondStarLimit;
  } else if (best >= secondStarLimit && best < thirdStarLimit && best >= nextStarTreshold) {
    nextPoints = thirdStarLimit;
  } else if (best >= thirdStarLimit && best >= nextStarTreshold) {
    nextPoints = INT_MAX;
  } else {
    return;
  }
  // Raised so that one band is not announced twice: after 30 the threshold is 50, and a best of 40
  // stays quiet.
  nextStarTreshold = nextPoints;
  UIManager* ui = UIManager::Instance();
  auto* popup = ui ? dynamic_cast<NextStarPopup*>(ui->nextStarPopup.get()) : nullptr;
  if (!popup) {
    Log::Error("ModData: the scene has no next-star popup");
    return;
  }
  popup->OpenPopup(info->currentStars, best, nextPoints);
}

static const bool kModDataRegistered = RegisterComponent<ModData>("ModData", [](FieldList<ModData>& f) {
  f.Add("playerType", &ModData::playerType);
  f.Add("world", &ModData::world);
  f.Add("playerVisual", &ModData::playerVisual);
  f.Add("levels", &ModData::levels);
  f.Add("endlessLevel", &ModData::endlessLevel);
  f.Add("firstStarLimit", &ModData::firstStarLimit);
  f.Add("secondStarLimit", &ModData::secondStarLimit);
  f.Add("thirdStarLimit", &ModData::thirdStarLimit);
  f.Add("uiLevelCurrent", &ModData::uiLevelCurrent);
  f.Add("uiLevelMax", &ModData::uiLevelMax);
  f.Add("progressBar", &ModData::progressBar);
  f.Add("modeFinished", &ModData::modeFinished);
  f.Add("uiZeroStar", &ModData::uiZeroStar);
  f.Add("uiFirstStar", &ModData::uiFirstStar);
  f.Add("uiSecondStar", &ModData::uiSecondStar);
  f.Add("uiThirdStar", &ModData::uiThirdStar);
  f.Add("endlessModeFinished", &ModData::endlessModeFinished);
  f.Add("uiEndlessCurrent", &ModData::uiEndlessCurrent);
  f.Add("uiEndlessNext", &ModData::uiEndlessNext);
  f.Add("topToBottom", &ModData::topToBottom);
  f.Method("OnPlayNormalMode", &ModData::OnPlayNormalMode);
  f.Method("OnPlayEndlessMode", &ModData::OnPlayEndlessMode);
});

}  // namespace zorbly
