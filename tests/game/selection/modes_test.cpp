// The game modes on the shipped main scene: the nine panels and what they hold, the stars of
// an endless best with the next-star popup once per band, the panels' display, the modes
// page's percentage and its label rule, and the progress kept over a relaunch.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../menus/main_scene_test_support.h"
#include "core/Descriptors.h"
#include "platform/services/GamesService.h"
#include "platform/ui/Selectable.h"
#include "popups/NextStarPopup.h"
#include "selection/LevelSelectorMode.h"
#include "selection/ModLevelSelectorPage.h"
#include "profile/UserData.h"
#include "selection/GamemodsPage.h"
#include "selection/ModData.h"
#include "services/SocialManager.h"

namespace zorbly {
namespace {

// Scene paths end in a slash so an object name can be appended. Both are plain char pointers, so
// one side of each join must be a std::string.
const char* const kPanelsAt = "GamemodsPage/Content/Scroll/Viewport/Content/";
const char* const kLevelsAt = "ModLevelSelector/Content/Scroll/Viewport/Content/";

// Stands in for the unlock popup: keeps the OK action it was opened with.
class RecordingUnlockPopup : public MenuPopup {
 public:
  // Opens nothing and never runs the action: the test calls onOk itself when it wants the video to
  // count as watched, so no advert or waiting is involved.
  void OpenPopup(OnOk _onOk) override {
    ++opened;
    onOk = std::move(_onOk);
  }
  // Tells a press that did nothing (still 0) from one that asked for the popup.
  int opened = 0;
};

// Drives the modes page, its panels and the mode level list on a launched main scene, with a games
// service whose posted scores can be read back.
class ModesTest : public testing::MainSceneTest {
 protected:
  // The games service opens on the test's own directory once the base fixture is up, and TearDown
  // closes it before the base goes down. Keep the two orders mirrored.
  void SetUp() override {
    MainSceneTest::SetUp();
    Games().Open(dir.Path());
  }
  void TearDown() override {
    Games().Close();
    MainSceneTest::TearDown();
  }
  // Launched, on the main page, signed in to the games service.
  void Start() {
    // A failed ASSERT in this helper or in the other void ones returns from the helper only, and
    // the test body runs on. user is set here alone: after a bare Launch(), read gm->userData
    // instead.
    Launch();
    ToMainPage();
    ASSERT_TRUE(gm->social);
    gm->social->Initialize();
    user = gm->userData.get();
  }
  GamemodsPage* ModesPage() const { return Obj("GamemodsPage")->GetComponent<GamemodsPage>(); }
  std::string PanelPath(PlayerType t) const { return kPanelsAt + std::string("Mode") + ToString(t); }
  // Null when the panel is missing, so a test can assert on it; ModesPage() and LevelList() expect
  // their page objects to exist.
  ModData* Panel(PlayerType t) const {
    GameObject* g = Obj(PanelPath(t));
    return g ? g->GetComponent<ModData>() : nullptr;
  }
  // Null if the UI holds some other kind of popup in that slot, hence the asserts at the callers.
  NextStarPopup* StarPopup() const { return dynamic_cast<NextStarPopup*>(ui->nextStarPopup.get()); }
  // Plays the panel's endless course and ends it with this many points, then waits out the
  // popup's second.
  void EndlessRun(ModData* panel, int points) {
    panel->OnPlayEndlessMode();
    Frames(2);
    ASSERT_EQ(Page(), MenuPages::InGamePage);
    ASSERT_TRUE(gm->currentLevel && gm->currentLevel->isMode && gm->currentLevel->isendless);
    EXPECT_EQ(gm->currentLevel->level, panel->endlessLevel);
    // The run ends with a coin amount, not points, so the points are scaled up first. The cases
    // still expect plain points in the profile: 30 passed here is a best of 30.
    gm->currentLevel->OnLose(points * gm->CoinMultiplier);
    // Must outlast the popup's delay; with fewer frames a popup that is due would still read as
    // closed.
    Frames(75);
    EXPECT_EQ(Page(), MenuPages::GameOverPage);
  }

  ModLevelSelectorPage* LevelList() const { return Obj("ModLevelSelector")->GetComponent<ModLevelSelectorPage>(); }
  LevelSelectorMode* Selector(int id) const {
    char name[16];
    // Selector objects carry a two-digit number: id 3 is "Level03", id 10 is "Level10".
    std::snprintf(name, sizeof name, "Level%02d", id);
    GameObject* g = Obj(kLevelsAt + std::string(name));
    return g ? g->GetComponent<LevelSelectorMode>() : nullptr;
  }
  // The face a selector shows: "play", "unlockable", "locked"; with "+done" when marked done.
  std::string Face(int id) const {
    // The unlocked object decides first, and the unlock picture only splits the locked case in
    // two. A finished playable level reads "play+done".
    LevelSelectorMode* s = Selector(id);
    if (!s) return "none";
    std::string face = s->uiUnlockedGO->activeSelf() ? "play"
                       : s->uiUnlockableImage->activeSelf() ? "unlockable" : "locked";
    // Exactly one of the two faces may be active. Equal flags mean both or neither, and both cases
    // come out as "both", which no expected list contains.
    if (s->uiUnlockedGO->activeSelf() == s->uiLockedGO->activeSelf()) face = "both";
    return s->uiDone->activeSelf() ? face + "+done" : face;
  }
  // Ids start at 1, so entry 0 of the result is level 1.
  std::vector<std::string> Faces(int n) const {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(Face(i));
    return out;
  }
  // Goes by way of the modes page from whichever page is showing, and leaves the list of mode t
  // open, so a test can call it again to switch modes.
  void OpenList(PlayerType t) {
    ui->ChangePage(MenuPages::GamemodsPage);
    Frames(1);
    Panel(t)->OnPlayNormalMode();  // what its levels button does (most panels start off screen)
    Frames(1);
    ASSERT_EQ(Page(), MenuPages::ModLevelSelector);
  }

  UserData* user = nullptr;
};

// Reads the scene as shipped and sets nothing, so a panel moved, renamed or given a missing level
// file in the assets fails here.
TEST_F(ModesTest, NinePanelsInTheFixedOrderEachWithItsFilesButtonsAndAscendingLimits) {
  Start();
  GamemodsPage* page = ModesPage();
  ASSERT_TRUE(page);
  // Asserted rather than expected, because the loop indexes modDataVect with positions from
  // ModeOrder().
  ASSERT_EQ(page->modDataVect.size(), UserData::ModeOrder().size());
  for (size_t i = 0; i < UserData::ModeOrder().size(); ++i) {
    const PlayerType t = UserData::ModeOrder()[i];
    SCOPED_TRACE(ToString(t));
    ModData* panel = Panel(t);
    ASSERT_TRUE(panel);
    // The panel found by its path must be the very object the page lists at this position, which
    // ties scene names, page order and profile order together.
    EXPECT_EQ(page->modDataVect[i].get(), panel);
    EXPECT_EQ(panel->playerType, t);
    EXPECT_EQ(panel->world, World::Normal);
    ASSERT_EQ(panel->levels.size(), 10u);
    for (const std::string& f : panel->levels)
      EXPECT_TRUE(std::filesystem::exists(ZORBLY_SOURCE_DIR "/assets/Levels/" + f + ".txt")) << f;
    EXPECT_TRUE(std::filesystem::exists(ZORBLY_SOURCE_DIR "/assets/Levels/" + panel->endlessLevel + ".txt"));
    // The star bands rest on 0 < first < second < third; equal limits would leave a band that no
    // score falls in.
    EXPECT_GT(panel->firstStarLimit, 0);
    EXPECT_LT(panel->firstStarLimit, panel->secondStarLimit);
    EXPECT_LT(panel->secondStarLimit, panel->thirdStarLimit);
    for (const char* b : {"/PlayLevelsButton", "/PlayEndlessButton"})
      EXPECT_TRUE(Obj(PanelPath(t) + b) && Obj(PanelPath(t) + b)->GetComponent<Button>()) << b;
  }
}

TEST_F(ModesTest, ANewEndlessBestGivesStarsAndThePopupComesOncePerBand) {
  Start();
  // A best of 8 lies under the first limit of 10, so the first run, with 30 points, passes 10 and
  // 25 at once and must announce only the second star.
  user->SetModEndless(PlayerType::Default01, World::Normal, 8);
  for (PlayerType t : {PlayerType::Default01, PlayerType::Default02}) {
    // Fixed limits keep the cases independent of the values in the scene. They go in after
    // Start(), since a launch loads the panels.
    ModData* p = Panel(t);
    p->firstStarLimit = 10, p->secondStarLimit = 25, p->thirdStarLimit = 50;
  }
  Panel(PlayerType::TimePlayer)->firstStarLimit = 6;
  Panel(PlayerType::TimePlayer)->secondStarLimit = 15;
  Panel(PlayerType::TimePlayer)->thirdStarLimit = 30;
  Press("ModesButton");
  ASSERT_EQ(Page(), MenuPages::GamemodsPage);
  NextStarPopup* popup = StarPopup();
  ASSERT_TRUE(popup);

  // One endless run and what it must leave behind; best and stars are the profile's values after
  // the run, not changes.
  struct Case {
    PlayerType mode;
    int points;
    int best, stars;
    bool posted;
    const char* face;  // the popup's face, none when no popup
    const char* text;  // the next-score text, none when hidden
  };
  // The runs share one profile, so their order matters. With limits 10, 25 and 50, the 40 stays in
  // the band that 30 reached, the 20 leaves the best at 40, and 60 enters the last band.
  const Case cases[] = {
      {PlayerType::Default01, 30, 30, 2, true, "SecondStar", "NEXT STAR AT SCORE 50"},
      {PlayerType::Default01, 40, 40, 2, true, nullptr, nullptr},  // still inside the band announced
      {PlayerType::Default01, 20, 40, 2, false, nullptr, nullptr},  // below the best: nothing at all
      {PlayerType::Default01, 60, 60, 3, true, "ThridStar", nullptr},
      {PlayerType::Default01, 70, 70, 3, true, nullptr, nullptr},  // every band announced
      // A default variant plays the player's own variant and still gets its popup.
      {PlayerType::Default02, 12, 12, 1, true, "OneStar", "NEXT STAR AT SCORE 25"},
      {PlayerType::TimePlayer, 7, 7, 1, true, "OneStar", "NEXT STAR AT SCORE 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.mode) + " " + std::to_string(c.points));
    // Scores pile up over the cases, so each one is judged by growth: one more entry after a new
    // best, none otherwise.
    const size_t postsBefore = Games().AllScores().size();
    EndlessRun(Panel(c.mode), c.points);
    EXPECT_EQ(user->GetModeEndless(c.mode, World::Normal), c.best);
    EXPECT_EQ(user->GetModInfo(c.mode, World::Normal)->currentStars, c.stars);
    auto scores = Games().AllScores();
    ASSERT_EQ(scores.size(), postsBefore + (c.posted ? 1 : 0));
    if (c.posted) {
      EXPECT_EQ(scores.back().score, c.points);
      // Both default variants post to the main leaderboard, while the timed mode has one of its
      // own.
      EXPECT_EQ(scores.back().leaderboard, c.mode == PlayerType::TimePlayer ? "zorbly_timelimit" : "zorbly_main");
    }
    EXPECT_EQ(popup->isOpen(), c.face != nullptr);
    if (c.face) {
      // Each face is checked, not just the wanted one, so a face left on by an earlier popup is
      // caught. "ThridStar" is the object's name in the scene and must be spelled that way here.
      for (const char* f : {"OneStar", "SecondStar", "ThridStar"})
        EXPECT_EQ(Shown("NextStarPopup/Background/Card/Faces/" + std::string(f)), std::string(f) == c.face) << f;
      EXPECT_EQ(Shown("NextStarPopup/Background/Card/ThirdStarContainer"), std::string(c.face) == "ThridStar");
      EXPECT_EQ(Shown("NextStarPopup/Background/Card/NextScore"), c.text != nullptr);
      if (c.text) {
        EXPECT_EQ(TextAt("NextStarPopup/Background/Card/NextScore"), c.text);
      }
      // The popup has to be fully closed before the next case, or its isOpen() check would see
      // this one.
      Press("NextStarOkButton");
      Frames(20);
      EXPECT_FALSE(popup->isOpen());
    }
  }
  // Back on the modes page the panel shows what was earned.
  ui->ChangePage(MenuPages::GamemodsPage);
  Frames(1);
  const std::string card = PanelPath(PlayerType::Default01);
  EXPECT_TRUE(Shown(card + "/Stars/ThreeStars"));
  EXPECT_FALSE(Shown(card + "/Stars/ZeroStar"));
  EXPECT_TRUE(Shown(card + "/EndlessDone"));
  EXPECT_EQ(TextAt(card + "/Endless/Current"), "70");
  // With three stars there is no further limit to show, so the text is empty.
  EXPECT_EQ(TextAt(card + "/Endless/Next"), "");
}

TEST_F(ModesTest, ThePopupShowsOneFacePerStarCountAndLeavesTheRestAloneWithoutAStar) {
  Start();
  NextStarPopup* popup = StarPopup();
  ASSERT_TRUE(popup);
  const std::string card = "NextStarPopup/Background/Card/";
  struct Case {
    int stars;
    const char* face;  // none for no face
    bool text, container;
  };
  // In this order: the no-star case keeps what the three-star face left.
  const Case cases[] = {{1, "OneStar", true, false},
                        {2, "SecondStar", true, false},
                        {3, "ThridStar", false, true},
                        {0, nullptr, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    // The last argument is the score shown in the text. The popup is not closed between cases, so
    // each call has to switch off the previous face itself.
    popup->OpenPopup(c.stars, 99, 25);
    EXPECT_TRUE(popup->isOpen());
    for (const char* f : {"OneStar", "SecondStar", "ThridStar"})
      EXPECT_EQ(Obj(card + "Faces/" + f)->activeSelf(), c.face && std::string(f) == c.face) << f;
    EXPECT_EQ(Obj(card + "NextScore")->activeSelf(), c.text);
    EXPECT_EQ(Obj(card + "ThirdStarContainer")->activeSelf(), c.container);
    // Compared even where the object is hidden: the three-star case hides the text but still holds
    // the same words.
    EXPECT_EQ(TextAt(card + "NextScore"), "NEXT STAR AT SCORE 25");
  }
}

TEST_F(ModesTest, APanelShowsLevelsDoneStarsAndTheNextStar) {
  Start();
  ModData* panel = Panel(PlayerType::WallToWall);
  // Twenty entries make the fill easy to check: 5 done gives 5/20 = 0.25 and 19 gives 0.95. The
  // repeated name does no harm, as the checks depend on the number of entries.
  panel->levels.assign(20, "WallToWallLevel01");
  panel->firstStarLimit = 10, panel->secondStarLimit = 25, panel->thirdStarLimit = 50;
  const std::string card = PanelPath(PlayerType::WallToWall) + "/";
  struct Case {
    int done, stars;
    float fill;
    bool finished;
    const char* starShown;
    const char* next;
    int threshold;
  };
  // The star count picks the limit still ahead: 0 gives 10, 1 gives 25, 2 gives 50. Three stars
  // leave none, so the text is empty and the threshold is INT_MAX; 7 is handled like 0.
  const Case cases[] = {
      {5, 0, 0.25f, false, "ZeroStar", " | 10", 10},
      {0, 1, 0.0f, false, "OneStar", " | 25", 25},
      {19, 2, 0.95f, false, "TwoStars", " | 50", 50},
      {20, 3, 1.0f, true, "ThreeStars", "", INT_MAX},
      {20, 7, 1.0f, true, "ZeroStar", " | 10", 10},  // an out-of-range count shows no star
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + " done, stars " + std::to_string(c.stars));
    std::vector<int> finished;
    for (int i = 1; i <= c.done; ++i) finished.push_back(i);
    // In order: endless best, unlocked level, finished levels, a flag, star count. The best stays
    // at 33 throughout, which shows that the stars come from the stored count and not from
    // comparing the best with the limits.
    const LevelInformation info(33, c.done + 1, finished, false, c.stars);
    panel->Init(&info);
    EXPECT_EQ(TextAt(card + "Levels/Current"), std::to_string(c.done));
    EXPECT_EQ(TextAt(card + "Levels/Max"), " / 20");
    EXPECT_FLOAT_EQ(Obj(card + "Levels/Track/Fill")->GetComponent<Image>()->fillAmount, c.fill);
    EXPECT_EQ(Obj(card + "Levels/Done")->activeSelf(), c.finished);
    for (const char* s : {"ZeroStar", "OneStar", "TwoStars", "ThreeStars"})
      EXPECT_EQ(Obj(card + "Stars/" + s)->activeSelf(), std::string(s) == c.starShown) << s;
    EXPECT_EQ(Obj(card + "EndlessDone")->activeSelf(), c.stars == 3);
    EXPECT_EQ(TextAt(card + "Endless/Current"), "33");
    EXPECT_EQ(TextAt(card + "Endless/Next"), c.next);
    EXPECT_EQ(panel->nextStarTreshold, c.threshold);
    EXPECT_FALSE(panel->topToBottom);
  }
  // Without the profile's information nothing changes.
  panel->Init(nullptr);
  // Still the count from the last case in the table, so a null argument must return without
  // clearing the display.
  EXPECT_EQ(TextAt(card + "Levels/Current"), "20");
}

TEST_F(ModesTest, ThePageCountsLevelsDoneAcrossPanelsAndHidesTheModesLabelFromThreePercent) {
  struct Case {
    // Pairs of a mode and the id of one finished level, not a number of levels: {LimitPlayer, 4}
    // adds a single level. Two pairs are thus 2 of 40, or 5%.
    std::vector<std::pair<PlayerType, int>> done;
    const char* text;
    float fill;
    bool labelAfter;
  };
  const Case cases[] = {
      {{{PlayerType::Default01, 1}}, "2%", 0.02f, true},  // 2.5 truncated; below 3 the label stays
      {{{PlayerType::Default01, 1}, {PlayerType::LimitPlayer, 4}}, "5%", 0.05f, false},
      {{}, "0%", 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs a new profile, because finished levels, the label setting and "PlayedModes"
    // are all stored and would carry over.
    Prefs().DeleteAll();
    Start();
    EXPECT_EQ(Prefs().GetString("PlayedModes"), "False");
    // Forty levels in all: ten in each of the first four panels, none in the others.
    GamemodsPage* page = ModesPage();
    // resize cuts longer lists and pads shorter ones, so the total is 40 whatever the scene holds.
    for (size_t i = 0; i < page->modDataVect.size(); ++i)
      page->modDataVect[i]->levels.resize(i < 4 ? 10 : 0, "Level01");
    // Progress goes in before the page is shown, since showing it is what fills in the totals
    // checked below.
    for (auto [mode, level] : c.done) user->SetModFinishedLevel(mode, World::Normal, level);
    Press("ModesButton");
    ASSERT_EQ(Page(), MenuPages::GamemodsPage);
    EXPECT_EQ(page->totalLevels, 40);
    EXPECT_EQ(page->totalComplete, static_cast<int>(c.done.size()));
    EXPECT_EQ(TextAt("GamemodsPage/Content/Progress/Percentage"), c.text);
    EXPECT_FLOAT_EQ(Obj("GamemodsPage/Content/Progress/Track/Fill")->GetComponent<Image>()->fillAmount, c.fill);
    EXPECT_EQ(user->displayModeLabel, c.labelAfter);
    // The label setting is checked in the store as well as in memory; flags are stored as the
    // words "True" and "False".
    EXPECT_EQ(Prefs().GetString("DisplayModeLabel"), c.labelAfter ? "True" : "False");
    EXPECT_EQ(Prefs().GetString("PlayedModes"), "True");
  }
}

TEST_F(ModesTest, ModeProgressOutlivesARelaunchOnceTheModesPageWasShown) {
  Start();
  Press("ModesButton");
  EndlessRun(Panel(PlayerType::HoldPlayer), 9);
  user->SetModFinishedLevel(PlayerType::HoldPlayer, World::Normal, 1);
  user->SetModUnlockedLevel(PlayerType::HoldPlayer, World::Normal, 2);
  // A copy, not the pointer: the relaunch below builds the profile anew, and the comparison needs
  // the values from before it.
  const LevelInformation kept = *user->GetModInfo(PlayerType::HoldPlayer, World::Normal);
  // Nine points earn one star under the scene's own limits, as this test sets none. Changing the
  // HoldPlayer limits can change the expected count.
  EXPECT_EQ(kept, LevelInformation(9, 2, {1}, true, 1));

  // A plain Launch() on the same store, so what is read next can only come from saved data.
  Launch();
  ToMainPage();
  EXPECT_EQ(*gm->userData->GetModInfo(PlayerType::HoldPlayer, World::Normal), kept);
  ui->ChangePage(MenuPages::GamemodsPage);
  Frames(1);
  const std::string card = PanelPath(PlayerType::HoldPlayer) + "/";
  EXPECT_EQ(TextAt(card + "Levels/Current"), "1");
  EXPECT_EQ(TextAt(card + "Endless/Current"), "9");
  EXPECT_TRUE(Shown(card + "Stars/OneStar"));
}

TEST_F(ModesTest, AModeListShowsItsProgressAndWinningUnlocksTheNextLevel) {
  Start();
  const PlayerType t = PlayerType::Default02;
  // Level 3 is open and 1 and 2 are finished, which gives the faces below: two done, one playable,
  // level 4 unlockable, the rest locked. Level 2 is recorded before 1 on purpose for the order
  // check later.
  user->SetModUnlockedLevel(t, World::Normal, 3);
  user->SetModFinishedLevel(t, World::Normal, 2);
  user->SetModFinishedLevel(t, World::Normal, 1);
  OpenList(t);
  EXPECT_EQ(LevelList()->instantiatedObject.size(), 10u);
  EXPECT_EQ(Faces(6), (std::vector<std::string>{"play+done", "play+done", "play", "unlockable", "locked", "locked"}));
  EXPECT_EQ(TextAt(kLevelsAt + std::string("Level04/LockButton/Number")), "4");
  EXPECT_EQ(TextAt("ModLevelSelector/Content/Subtitle"), "CLASSIC II");
  EXPECT_EQ(Selector(10)->unlockLevel.get(), nullptr);
  // Selectors form a chain, each pointing to the one it unlocks; the last has no successor.
  EXPECT_EQ(Selector(3)->unlockLevel.get(), Selector(4));

  Press("Level03/PlayButton");
  ASSERT_EQ(Page(), MenuPages::InGamePage);
  // Held separately because gm->currentLevel is replaced when another level starts.
  LevelInfoPtr run = gm->currentLevel;
  ASSERT_TRUE(run);
  EXPECT_EQ(run->level, "Default02Level03");
  EXPECT_TRUE(run->isMode);
  EXPECT_FALSE(run->isendless || run->isExtreme);
  EXPECT_EQ(run->levelIndex, 3);
  // The win page runs the finish action, its continue goes back to the list.
  run->OnFinish();
  // Finished levels stay in the order they were recorded and are not sorted: 2, 1, then the new 3.
  EXPECT_EQ(*user->GetModFinishedLevel(t, World::Normal), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(user->GetModUnlockedLevel(t, World::Normal), 4);
  // Read while the in-game page is still up, so the win must refresh the selectors at once and not
  // wait for the list to be shown again.
  EXPECT_EQ(Faces(6), (std::vector<std::string>{"play+done", "play+done", "play+done", "play", "unlockable", "locked"}));
  run->OnContinue();
  Frames(1);
  EXPECT_EQ(Page(), MenuPages::ModLevelSelector);
  // A lost level goes to the game-over page.
  Selector(4)->OnPlay();
  gm->currentLevel->OnLose(0);
  Frames(1);
  EXPECT_EQ(Page(), MenuPages::GameOverPage);
  // The game-over offer that skips a level: the next one unlocked, back to the list.
  gm->currentLevel->OnUnlock();
  Frames(1);
  EXPECT_EQ(Page(), MenuPages::ModLevelSelector);
  // Level 4 was lost and then skipped, so 5 opens.
  EXPECT_EQ(user->GetModUnlockedLevel(t, World::Normal), 5);
  // Winning the last level of the mode leads to the mode credits on continue.
  Selector(10)->OnPlay();
  // Only level 5 is open by now, so level 10 was started by calling its selector directly; its
  // play button would not be showing.
  gm->currentLevel->OnFinish();
  gm->currentLevel->OnContinue();
  Frames(1);
  EXPECT_EQ(Page(), MenuPages::CreditModePage);
}

TEST_F(ModesTest, OnlyTheLevelAfterTheUnlockedOneOffersToBeUnlocked) {
  Start();
  GameObject* holder = scene->CreateGameObject("RecordingUnlockPopup");
  auto* popup = holder->AddComponent<RecordingUnlockPopup>();
  // Swapped in before any lock button is pressed, so the selectors' requests reach the recorder in
  // place of the real popup.
  ui->unlockLevelPopup = Ref<MenuPopup>(popup);
  const PlayerType t = PlayerType::Default01;
  OpenList(t);
  Press("Level03/LockButton");  // two places beyond the unlocked level: nothing
  EXPECT_EQ(popup->opened, 0);
  Press("Level02/LockButton");
  ASSERT_EQ(popup->opened, 1);
  // Opening the popup unlocks nothing by itself; the change waits for the OK action.
  EXPECT_EQ(Face(2), "unlockable");
  popup->onOk();  // the video was watched to the end
  // The unlock offer moves on by one: level 2 becomes playable and level 3 takes over the
  // unlockable face.
  EXPECT_EQ(Faces(3), (std::vector<std::string>{"play", "play", "unlockable"}));
  EXPECT_EQ(user->GetModUnlockedLevel(t, World::Normal), 2);
}

TEST_F(ModesTest, TheListIsRebuiltOnlyForAnotherMode) {
  Start();
  ui->ChangePage(MenuPages::ModLevelSelector);  // no mode chosen yet: back to the main page
  Frames(1);
  EXPECT_EQ(Page(), MenuPages::MainPage);

  OpenList(PlayerType::LimitPlayer);
  // A copy of the references, so the first set can still be compared and tested for life after the
  // page's own list changes.
  const std::vector<Ref<LevelSelectorMode>> first = LevelList()->instantiatedObject;
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first[0]->level, "LimitPlayerLevel01");
  EXPECT_EQ(TextAt("ModLevelSelector/Content/Subtitle"), "TAP LIMIT");
  Press("BackButton");
  ASSERT_EQ(Page(), MenuPages::GamemodsPage);
  OpenList(PlayerType::LimitPlayer);
  EXPECT_EQ(LevelList()->instantiatedObject, first) << "the same mode again keeps its selectors";

  OpenList(PlayerType::FlappyPlayer);
  // One more frame before the old selectors are checked to be gone.
  Frames(1);
  const auto& second = LevelList()->instantiatedObject;
  ASSERT_EQ(second.size(), 10u);
  EXPECT_EQ(second[0]->level, "FlappyPlayerLevel01");
  EXPECT_EQ(second[0]->playerType, PlayerType::FlappyPlayer);
  EXPECT_EQ(TextAt("ModLevelSelector/Content/Subtitle"), "FLAPPY");
  // A reference to a destroyed object tests false, so this shows that the old selectors were
  // removed and not merely dropped from the list.
  for (const auto& old : first) EXPECT_FALSE(old) << "another mode's list replaces the old selectors";
  // Counts what really sits in the container; leftovers from the first list would push it above
  // 10.
  EXPECT_EQ(LevelList()->levelsContainer->GetComponentsInChildren<LevelSelectorMode>(true).size(), 10u);
}

}  // namespace
}  // namespace zorbly
