// The level lists and the win page on the shipped main scene: the faces of a profile's
// levels, what a win changes (unlocks, the rating popup, where "next" leads), the done share,
// the locked levels' buttons and the unlock popup's video, and the win page's coins and offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "../menus/main_scene_test_support.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "menus/GameOverLabel.h"
#include "menus/WinPage.h"
#include "platform/anim/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "popups/UnlockLevelPopup.h"
#include "profile/UserData.h"
#include "selection/LevelSelectorExtreme.h"
#include "selection/LevelSelectorPage.h"
#include "selection/LevelSelectorStandard.h"
#include "services/AudioManager.h"

namespace zorbly {
namespace {

// An offer whose availability the test sets; counts its activations.
class Label : public GameOverLabel {
 public:
  bool available = false;
  int activations = 0;
  bool IsAvailable() override { return available; }
  void Activate() override { ++activations; }
};

constexpr const char* kList = "LevelSelectorPage/Content/Scroll/List/";

// What a selector shows: "locked", "unlockable" (the locked face with the unlock picture),
// "unlocked" or "done".
std::string Face(const LevelSelectorBase& s) {
  bool locked = s.uiLockedGO->activeSelf(), unlocked = s.uiUnlockedGO->activeSelf();
  if (locked == unlocked) return "both faces or none";
  if (locked) return s.uiUnlockableImage->activeSelf() ? "unlockable" : "locked";
  return s.uiLevelDoneGO->activeSelf() ? "done" : "unlocked";
}

class LevelSelectorTest : public testing::MainSceneTest {
 protected:
  // A launch on a profile whose progress is set first (a first launch makes the profile).
  void LaunchWith(int unlocked, std::vector<int> finished, int unlockedExtreme = 1, std::vector<int> extremeDone = {},
                  bool reviewed = false) {
    FreshProfile();
    Launch();
    ToMainPage();
    UserData* u = gm->userData.get();
    u->SetCurrentUnlockedLevel(unlocked);
    u->SetUnlockedExtremeLevel(unlockedExtreme);
    for (int id : finished) u->AddLevelFinished(id);
    for (int id : extremeDone) u->AddExtremeLevel(id);
    u->SetReviewed(reviewed);
    Relaunch();
  }
  // A store of its own: the next launch makes a new profile.
  void FreshProfile() {
    Prefs().Close();
    stores.emplace_back();
    Prefs().Open(stores.back().Path());
  }
  void Relaunch() {
    Launch();
    ToMainPage();
    page = Obj("LevelSelectorPage")->GetComponent<LevelSelectorPage>();
    ASSERT_TRUE(page);
  }
  LevelSelectorBase* Sel(bool extreme, int id) const {
    char name[32];
    std::snprintf(name, sizeof name, "%s%s%02d", extreme ? "ExtremeLevels/Extreme" : "StandardLevels/Level", "", id);
    GameObject* g = Obj(std::string(kList) + name);
    return g ? g->GetComponent<LevelSelectorBase>() : nullptr;
  }
  std::string SelPath(bool extreme, int id) const {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d", extreme ? "Extreme" : "Level", id);
    return name;
  }
  // From the main page through the list to a won level, as a player gets there; the run's
  // baskets are raised as the baskets raise them.
  void WinLevel(bool extreme, int id, std::vector<int> baskets = {}) {
    ToLevels();
    Press(SelPath(extreme, id) + "/PlayButton");
    ASSERT_EQ(Page(), MenuPages::InGamePage);
    for (int points : baskets) EventManager::Instance().SendPlayerCoinEvent(points);
    EventManager::Instance().SendOnFinishLevelEvent();
    Frames(1);
    ASSERT_EQ(Page(), MenuPages::WinPage);
  }
  // The list lays itself out again over the two frames after its first show.
  void ToLevels() {
    Press("LevelsButton");
    ASSERT_EQ(Page(), MenuPages::LevelSelectorPage);
    Frames(2);
  }
  bool PopupOpen(const std::string& name) const {
    for (const auto& n : ui->OpenPopupNames())
      if (n == name) return true;
    return false;
  }
  bool Pulsing(bool extreme, int id) const {
    Animation* a = Sel(extreme, id)->anim.get();
    AnimationState* pulse = a ? a->GetState(LevelSelectorBase::kPulseClip) : nullptr;
    return pulse && a->IsPlaying(LevelSelectorBase::kPulseClip) && pulse->speed > 0;
  }
  bool ButtonSoundPlaying() const { return gm->audioManager->buttonSound->isPlaying(); }

  LevelSelectorPage* page = nullptr;
  std::list<test::TempDir> stores;
};

TEST_F(LevelSelectorTest, ANewProfileShowsTheFirstLevelOfEachListPlayableAndTheNextUnlockable) {
  Relaunch();
  struct Case {
    bool extreme;
    int id;
    const char* face;
  } cases[] = {{false, 1, "unlocked"},   {false, 2, "unlockable"}, {false, 3, "locked"}, {false, 30, "locked"},
               {true, 1, "unlocked"},    {true, 2, "unlockable"},  {true, 3, "locked"},  {true, 10, "locked"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SelPath(c.extreme, c.id));
    LevelSelectorBase* s = Sel(c.extreme, c.id);
    ASSERT_TRUE(s);
    EXPECT_EQ(Face(*s), c.face);
    EXPECT_EQ(s->id, c.id);
  }
  EXPECT_EQ(page->totalStandardLevels, 30);
  EXPECT_EQ(page->totalExtremeLevels, 10);
  EXPECT_EQ(Sel(false, 7)->level, "Level07");
  EXPECT_EQ(Sel(true, 7)->level, "Extreme07");
  // In view, the level to play next pulses; the others keep still.
  ToLevels();
  Frames(2);
  EXPECT_TRUE(Pulsing(false, 1));
  EXPECT_TRUE(Pulsing(true, 1));
  EXPECT_FALSE(Pulsing(false, 2));
  EXPECT_EQ(Sel(false, 30)->unlockLevel.get(), nullptr) << "the last level has no next";
  EXPECT_EQ(Sel(true, 10)->unlockLevel.get(), nullptr);
}

TEST_F(LevelSelectorTest, AWinMarksTheLevelDoneUnlocksTheNextAndNextLeadsOn) {
  struct Case {
    const char* what;
    bool extreme;
    int unlocked;  // before the win
    bool reviewed;
    int win;
    int unlockedAfter;
    bool rating;
    MenuPages afterNext;
  } cases[] = {
      {"level 5 of 8 unlocked", false, 8, false, 5, 8, false, MenuPages::LevelSelectorPage},
      {"the newest level", false, 3, false, 3, 4, false, MenuPages::LevelSelectorPage},
      {"level 7 asks for a rating", false, 7, false, 7, 8, true, MenuPages::LevelSelectorPage},
      {"level 7 after rating", false, 7, true, 7, 8, false, MenuPages::LevelSelectorPage},
      {"level 19 asks for a rating", false, 19, false, 19, 20, true, MenuPages::LevelSelectorPage},
      {"extreme 7 does not", true, 7, false, 7, 8, false, MenuPages::LevelSelectorPage},
      {"the last standard level", false, 30, false, 30, 30, false, MenuPages::CreditPage},
      {"the last extreme level", true, 10, false, 10, 10, false, MenuPages::CreditPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.extreme) LaunchWith(1, {}, c.unlocked, {}, c.reviewed);
    else LaunchWith(c.unlocked, {}, 1, {}, c.reviewed);
    WinLevel(c.extreme, c.win);
    UserData* u = gm->userData.get();
    EXPECT_EQ(c.extreme ? u->unlockedExtremeLevel : u->currentUnlockedLevel, c.unlockedAfter);
    const auto& done = c.extreme ? u->extremeLevelFinished : u->levelFinished;
    EXPECT_EQ(done, std::vector<int>{c.win});
    EXPECT_EQ(Face(*Sel(c.extreme, c.win)), "done");
    if (c.win < (c.extreme ? 10 : 30)) {
      EXPECT_EQ(Face(*Sel(c.extreme, c.win + 1)), "unlocked");
      EXPECT_FALSE(Sel(c.extreme, c.win + 1)->locked);
    }
    EXPECT_TRUE(gm->currentLevel->finished);
    Frames(100);  // the rating popup comes 1.5 s after the request
    EXPECT_EQ(PopupOpen("ReviewPopup"), c.rating);
    if (c.rating) {
      Press("CloseRateButton");
      Frames(20);  // its close clip
    }
    Press("NextButton");
    EXPECT_EQ(Page(), c.afterNext);
    Frames(4);
    EXPECT_FALSE(Pulsing(c.extreme, c.win)) << "a won level keeps still";
    if (c.win < (c.extreme ? 10 : 30)) EXPECT_TRUE(Pulsing(c.extreme, c.win + 1)) << "the next one pulses";
  }
}

TEST_F(LevelSelectorTest, TheDoneShareIsTruncatedInSinglePrecision) {
  struct Case {
    int standard, extreme, percent;
  } cases[] = {{0, 0, 0}, {1, 0, 2}, {3, 0, 7}, {0, 3, 7}, {29, 10, 97}, {30, 10, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(LevelSelectorPage::Percentage(c.standard, c.extreme, 30, 10), c.percent) << c.standard << "+" << c.extreme;
  EXPECT_EQ(LevelSelectorPage::Percentage(1, 0, 0, 0), 0) << "no levels: nothing to divide by";

  // On the page: 3 of 30 standard and none of 10 extreme levels done.
  LaunchWith(4, {1, 2, 3});
  ToLevels();
  EXPECT_EQ(TextAt("LevelSelectorPage/Content/Progress/Percentage"), "7%");
  EXPECT_FLOAT_EQ(page->percentageSprite->fillAmount, 0.07f);
  for (int id : {1, 2, 3}) EXPECT_EQ(Face(*Sel(false, id)), "done");
  EXPECT_EQ(Face(*Sel(false, 4)), "unlocked");
  EXPECT_EQ(Face(*Sel(false, 5)), "unlockable");
}

TEST_F(LevelSelectorTest, OnlyTheLevelAfterTheUnlockedOneOffersTheUnlockVideo) {
  struct Case {
    const char* what;
    const char* ads;  // what the pretend video does
    bool unlocked;    // after the video
  } cases[] = {{"watched", "reward", true}, {"closed early", "skip", false}, {"no video", "nofill", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Automation::SetAdsPolicy(c.ads);
    FreshProfile();
    Relaunch();
    ToLevels();
    // Two places beyond the unlocked level: the click and nothing else.
    Press("Level03/LockButton");
    EXPECT_TRUE(ButtonSoundPlaying());
    EXPECT_TRUE(ui->OpenPopupNames().empty());
    EXPECT_EQ(Face(*Sel(false, 3)), "locked");

    Press("Level02/LockButton");
    ASSERT_TRUE(PopupOpen("UnlockLevelPopup"));
    Frames(30);  // the advert manager fetches its video
    auto* popup = dynamic_cast<UnlockLevelPopup*>(ui->unlockLevelPopup.get());
    ASSERT_TRUE(popup);
    popup->OnAdsOkBtn();  // the reachability check passed
    EXPECT_FALSE(popup->okButton->interactable) << "locked for 4 s after a press";
    Frames(6 * 60);
    EXPECT_TRUE(popup->okButton->interactable);
    Frames(20);  // the close clip
    EXPECT_EQ(Face(*Sel(false, 2)), c.unlocked ? "unlocked" : "unlockable");
    EXPECT_EQ(gm->userData->currentUnlockedLevel, c.unlocked ? 2 : 1);
    EXPECT_EQ(PopupOpen("UnlockLevelPopup"), !c.unlocked) << "a failed video leaves the popup open";
    if (c.unlocked) EXPECT_EQ(Face(*Sel(false, 3)), "unlockable") << "the next one can be unlocked now";
  }
  Automation::SetAdsPolicy("");
}

TEST_F(LevelSelectorTest, TheWinPageCountsTheRunsCoinsUpOnEveryShowAndShowsOneOffer) {
  LaunchWith(1, {});
  int before = gm->totalCoins;
  auto* win = Obj("WinPage")->GetComponent<WinPage>();
  ASSERT_TRUE(win);
  // Two offers that are available and one that is not: the lower priority one shows.
  struct Offer {
    const char* name;
    int priority;
    bool available;
  };
  std::vector<Label*> offers;
  std::vector<Ref<GameOverLabel>> list;
  for (Offer o : {Offer{"Later", 5, true}, Offer{"Unavailable", 1, false}, Offer{"First", 2, true}, Offer{"Tie", 2, true}}) {
    GameObject* g = scene->CreateGameObject(o.name, Obj("WinPage/Content")->transform);
    auto* l = g->AddComponent<Label>();
    l->PriorityLevel = o.priority;
    l->available = o.available;
    g->SetActive(false);
    offers.push_back(l);
    list.emplace_back(l);
  }
  win->sortedLabels = SortedByPriority(list);

  WinLevel(false, 1, {2, 1, 1});  // a perfect basket and two plain ones: 4 points, 12 coins
  EXPECT_EQ(gm->levelCollectCoins, 12);
  EXPECT_EQ(gm->totalCoins, before + 12);
  std::vector<int> seen;  // each value the coin display showed, in order
  for (int i = 0; i < 120; ++i) {
    int shown = std::stoi(TextAt("WinPage/Content/CoinsCard/Coins"));
    if (seen.empty() || seen.back() != shown) seen.push_back(shown);
    Frames(1);
  }
  EXPECT_EQ(TextAt("WinPage/Content/CoinsCard/Coins"), std::to_string(before + 12));
  EXPECT_GE(seen.size(), 5u) << "counted up, not written at once";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(seen.front(), before);
  EXPECT_LT(seen.front(), before + 4) << "from about the coins before the run";
  EXPECT_EQ(TextAt("WinPage/Content/LevelName"), "LEVEL 1");
  EXPECT_TRUE(offers[2]->gameObject->activeSelf());
  EXPECT_EQ(offers[2]->activations, 1);
  for (int i : {0, 1, 3}) EXPECT_FALSE(offers[static_cast<size_t>(i)]->gameObject->activeSelf()) << offers[static_cast<size_t>(i)]->gameObject->name;
  ASSERT_EQ(win->activeLabels.size(), 1u);

  // Shown again in the same run (the prize page comes back here): the finish action and the
  // count-up run again, and still one offer shows.
  int finishedBefore = static_cast<int>(gm->userData->levelFinished.size());
  ui->ChangePage(MenuPages::WinPage);
  Frames(2);
  EXPECT_NE(TextAt("WinPage/Content/CoinsCard/Coins"), std::to_string(before + 12)) << "counting again";
  EXPECT_EQ(static_cast<int>(gm->userData->levelFinished.size()), finishedBefore) << "the level is listed once";
  EXPECT_EQ(offers[2]->activations, 2);
  EXPECT_EQ(win->activeLabels.size(), 1u);

  // A currency reward writes the new total at once.
  Frames(120);
  EventManager::Instance().SendOnRewardCurrency(25);
  EXPECT_EQ(TextAt("WinPage/Content/CoinsCard/Coins"), std::to_string(before + 37));

  // The sound button opens the sound popup over the page; home goes to the main page.
  Press("SoundButton");
  EXPECT_TRUE(PopupOpen("SoundPopup"));
  Press("CloseSoundButton");
  Frames(20);
  EXPECT_FALSE(PopupOpen("SoundPopup"));
  Press("CharactersButton");
  EXPECT_EQ(Page(), MenuPages::CharacterSelectPage);
  ui->ChangePage(MenuPages::WinPage);
  Frames(1);
  Press("HomeButton");
  EXPECT_EQ(Page(), MenuPages::MainPage);
}

TEST_F(LevelSelectorTest, LosingALevelLeadsToTheGameOverPageAndTheSkipOfferUnlocksTheNext) {
  Relaunch();
  ToLevels();
  Press("Level01/PlayButton");
  ASSERT_TRUE(gm->currentLevel);
  EXPECT_EQ(gm->currentLevel->level, "Level01");
  EXPECT_EQ(gm->currentLevel->levelIndex, 1);
  EXPECT_FALSE(gm->currentLevel->isendless);
  EXPECT_FALSE(gm->currentLevel->isExtreme);
  gm->currentLevel->OnLose(0);
  Frames(1);
  EXPECT_EQ(Page(), MenuPages::GameOverPage);
  // The game-over page's skip offer, after its video: the next level unlocked, back to the list.
  gm->currentLevel->OnUnlock();
  Frames(1);
  EXPECT_EQ(Page(), MenuPages::LevelSelectorPage);
  EXPECT_EQ(Face(*Sel(false, 2)), "unlocked");
  EXPECT_EQ(gm->userData->currentUnlockedLevel, 2);
  EXPECT_TRUE(gm->userData->levelFinished.empty()) << "skipping is not winning";
}

}  // namespace
}  // namespace zorbly
