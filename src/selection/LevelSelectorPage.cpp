/*
 * Numbers the entries of two level lists, hands each its state from the profile, and shows the
 * finished share of both lists together. SetupData has to run before the share means anything,
 * because it stores the totals that Show divides by; until then the result is 0. Show reads the
 * finished counts afresh each time but leaves the entries as they are.
 */
#include "selection/LevelSelectorPage.h"

#include <algorithm>
#include <vector>

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Graphic.h"
#include "profile/UserData.h"
#include "selection/LevelSelectorBase.h"

namespace zorbly {

namespace {
// Numbers the selectors under `list` from 1 and sets each up; returns how many there are.
int SetupList(const Ref<GameObject>& list, int unlocked, const std::vector<int>& finished) {
  // Numbers come from the child's position, and the returned count is the number of children, so a
  // child without a selector still takes a number and adds to the total. With 3 unlocked out of 5,
  // children 1 to 3 open and 4 and 5 are locked.
  GameObject* root = list.get();
  if (!root) return 0;
  Transform* t = root->transform;
  int count = t->childCount();
  for (int i = 1; i <= count; ++i) {
    GameObject* child = t->GetChild(i - 1)->gameObject;
    if (LevelSelectorBase* s = child ? child->GetComponent<LevelSelectorBase>() : nullptr) {
      bool done = std::find(finished.begin(), finished.end(), i) != finished.end();
      s->Init(unlocked < i, i, done);
    }
  }
  return count;
}
}  // namespace

int LevelSelectorPage::Percentage(int doneStandard, int doneExtreme, int totalStandard, int totalExtreme) {
  int total = totalStandard + totalExtreme;
  // An empty or not yet counted list gives 0 instead of a division by zero.
  if (total <= 0) return 0;
  // For 12 standard and 3 extreme levels done out of 60 and 30, this is 15 / 90 * 100 = 16.67,
  // returned as 16.
  float share = static_cast<float>(doneStandard + doneExtreme) / static_cast<float>(total) * 100.0f;
  return static_cast<int>(share);
}

void LevelSelectorPage::Start() { SetupData(); }

void LevelSelectorPage::SetupData() {
  GameManager* gm = GameManager::Instance();
  const UserData* user = gm ? gm->userData.get() : nullptr;
  // Stands in for the finished lists when there is no profile: level 1 is then open in both lists
  // and nothing is marked done.
  static const std::vector<int> kNone;
  totalStandardLevels = SetupList(standardLevels, user ? user->currentUnlockedLevel : 1, user ? user->levelFinished : kNone);
  totalExtremeLevels =
      SetupList(extremeLevels, user ? user->unlockedExtremeLevel : 1, user ? user->extremeLevelFinished : kNone);
  firstTime = true;
}

void LevelSelectorPage::Show() {
  AbstractMenuPage::Show();
  GameManager* gm = GameManager::Instance();
  const UserData* user = gm ? gm->userData.get() : nullptr;
  int doneStandard = user ? static_cast<int>(user->levelFinished.size()) : 0;
  int doneExtreme = user ? static_cast<int>(user->extremeLevelFinished.size()) : 0;
  SetPercentage(Percentage(doneStandard, doneExtreme, totalStandardLevels, totalExtremeLevels));
  if (firstTime) StartRoutine(FirstLayout());
}

void LevelSelectorPage::SetPercentage(int perc) {
  if (Image* img = percentageSprite.get()) img->fillAmount = static_cast<float>(perc) / 100.0f;
  if (Text* t = percentageText.get()) t->text = std::to_string(perc) + "%";
}

// Turns the layout on, off and on again with a frame between, so that it is arranged anew once the
// page is visible. `firstTime` is cleared at the very end, so a Show that comes before then starts
// the routine again.
Routine LevelSelectorPage::FirstLayout() {
  if (GameObject* g = layout.get()) g->SetActive(true);
  co_await EndOfFrame();
  if (GameObject* g = layout.get()) g->SetActive(false);
  co_await EndOfFrame();
  if (GameObject* g = layout.get()) g->SetActive(true);
  firstTime = false;
}

void LevelSelectorPage::HomePage() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->BackPage();
}

static const bool kLevelSelectorPageRegistered =
    RegisterComponent<LevelSelectorPage>("LevelSelectorPage", [](FieldList<LevelSelectorPage>& f) {
      AddMenuPageFields(f);
      f.Add("standardLevels", &LevelSelectorPage::standardLevels);
      f.Add("extremeLevels", &LevelSelectorPage::extremeLevels);
      f.Add("percentageSprite", &LevelSelectorPage::percentageSprite);
      f.Add("percentageText", &LevelSelectorPage::percentageText);
      f.Add("layout", &LevelSelectorPage::layout);
      f.Method("HomePage", &LevelSelectorPage::HomePage);
    });

}  // namespace zorbly
