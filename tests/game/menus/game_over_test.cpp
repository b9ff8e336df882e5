// The end of a run on the shipped main scene: the continue offer (its countdown, the button
// lock, both video outcomes, the one-continue rule) and the game-over page (best score, the
// coins still missing for the next character, showing again, the background, the buttons).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main_scene_test_support.h"
#include "core/GameManager.h"
#include "menus/ContinueCheckPopup.h"
#include "menus/GameOverLabel.h"
#include "menus/GameOverPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Device.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UI.h"
#include "player/DefaultPlayer.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

// Counts what the page asks of an offer label.
class CountingLabel : public GameOverLabel {
 public:
  bool available = false;
  int resets = 0, activations = 0;
  bool IsAvailable() override { return available; }
  void Reset() override { ++resets; }
  void Activate() override { ++activations; }
};

// Tests call Launch first, since popup and page are null until then. DieAt plays a run through
// game events and leaves the wait for the decision to the caller, while ShowGameOver skips the run
// and opens the page with the fields set by hand.
class GameOverTest : public testing::MainSceneTest {
 protected:
  // One launch of the game with this advert policy, waited to the main page.
  void Launch(const std::string& ads = "") {
    // Cleared before the scene loads, so that Count and Last see this launch alone. A test that
    // launches once per case would otherwise add up the events of earlier cases.
    Analytics().Clear();
    Automation::SetAdsPolicy(ads);
    MainSceneTest::Launch();
    ToMainPage();
    // Looked up again at each launch, because the base Launch builds a new scene and older
    // pointers belong to the previous one.
    popup = dynamic_cast<ContinueCheckPopup*>(ui->continuePopup.get());
    page = Obj("GameOverPage")->GetComponent<GameOverPage>();
    ASSERT_TRUE(popup && page);
  }
  bool TryPress(const std::string& name) {
    if (!UI::PressButton(name)) return false;
    Frames(2);
    return true;
  }
  // A main endless run that dies at `score`, one second before the decision.
  void DieAt(int score) {
    Press("PlayButton");
    ASSERT_EQ(Page(), MenuPages::InGamePage);
    // One event per point, so score 3 sends three; the assert below confirms that each was worth
    // one. No frame runs after the death event, so the caller's frames count from the death
    // itself.
    for (int i = 0; i < score; ++i) EventManager::Instance().SendPlayerCoinEvent(1);
    ASSERT_EQ(gm->ActualScore(), score);
    EventManager::Instance().SendPlayerDeathEvent();
  }
  // The game-over page after a run of `score` on `level`, as the lose callback opens it.
  void ShowGameOver(int score, const LevelInfoPtr& level) {
    gm->currentLevel = level;
    // The field holds coins while the page shows points, so score 7 is stored as 7 times
    // CoinMultiplier and reads as 7 on the card.
    gm->levelCollectCoins = score * gm->CoinMultiplier;
    // Marks the opening as the end of a run, and has to be set before ChangePage. Opening the page
    // again without setting it keeps the old texts, as the test of showing again relies on.
    gm->FromGame = true;
    ++gm->PlaysLost;  // as a lost run counts itself before its page shows
    ui->ChangePage(MenuPages::GameOverPage);
    Frames(1);
  }
  int Count(const std::string& name) const { return SpineTest::Count(Analytics(), name); }
  const EventRecord* Last(const std::string& name) const {
    const EventRecord* found = nullptr;
    // Doesn't stop at the first match, so the newest record wins; null means there was none. The
    // result points into the log, so read it before the log is cleared or grows.
    for (const auto& r : Analytics().Records())
      if (r.name == name) found = &r;
    return found;
  }
  GOUntilNextLabel* UntilNext() const { return page->untilNext.get(); }
  bool Playing(const Ref<Animation>& a, const char* clip) const { return a && a->IsPlaying(clip); }

  ContinueCheckPopup* popup = nullptr;
  GameOverPage* page = nullptr;
};

TEST_F(GameOverTest, AContinueIsOfferedOnTheMainCourseFromScoreTwo) {
  for (int score : {0, 1, 2}) {
    SCOPED_TRACE(score);
    Launch();
    DieAt(score);
    // At 60 frames a second, 58 frames stop just short of the decision, and the 4 below bring the
    // sum to 62, just past it.
    Frames(58);
    EXPECT_EQ(Page(), MenuPages::InGamePage) << "the decision waits a second";
    Frames(4);
    EXPECT_EQ(popup->isInContinue(), score >= 2);
    EXPECT_EQ(Page(), score >= 2 ? MenuPages::InGamePage : MenuPages::GameOverPage);
  }
}

TEST_F(GameOverTest, TheOfferEndsByItsVideoOrItsCountdown) {
  struct Case {
    const char* name;
    const char* ads;
    bool press;
    MenuPages pageAfter;
    // Empty means that no event may be sent; false and true are the value that the event must
    // carry.
    std::optional<bool> wasRewarded;  // "qelvo.ContinueRewarded", when sent
    bool stillOpen;
  };
  const Case cases[] = {
      {"countdown left alone", "reward", false, MenuPages::GameOverPage, std::nullopt, false},
      {"video closed early", "skip", true, MenuPages::GameOverPage, false, false},
      {"video watched", "reward", true, MenuPages::InGamePage, true, true},
      {"no video ready", "nofill", true, MenuPages::InGamePage, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch(c.ads);
    int lost = gm->PlaysLost;
    DieAt(3);
    Frames(62);
    ASSERT_TRUE(popup->IsOffering());
    ASSERT_TRUE(popup->timerStarted);
    if (c.press) Press("ContinueButton");
    // Two seconds more than the countdown and the video.
    Frames(6 * 60 + 30);
    EXPECT_EQ(Page(), c.pageAfter);
    // The timer is stopped in all four cases. With no video ready, the press has ended the
    // countdown, so the run is still alive 390 frames later and the offer still open. After a
    // watched video the popup is open for another reason: it shows the tap hint.
    EXPECT_FALSE(popup->timerStarted);
    EXPECT_EQ(popup->isOpen(), c.stillOpen);
    EXPECT_EQ(gm->PlaysLost - lost, c.pageAfter == MenuPages::GameOverPage ? 1 : 0) << "the run ends exactly once";
    EXPECT_EQ(Count("qelvo.ContinueRewarded"), c.wasRewarded ? 1 : 0);
    if (c.wasRewarded) EXPECT_EQ(std::get<bool>(Last("qelvo.ContinueRewarded")->params.at(0).value), *c.wasRewarded);
    EXPECT_EQ(Count("qelvo.ContinuePressed"), c.press ? 1 : 0);
  }
}

TEST_F(GameOverTest, TheCountdownRunsOutOnceAtFourSeconds) {
  Launch();
  DieAt(2);
  Frames(62);
  ASSERT_TRUE(popup->IsOffering());
  Image* bar = popup->progressBar.get();
  ASSERT_TRUE(bar);
  Frames(120);
  // The offer opened about 2 frames before the first wait ended, so some 122 of its 240 frames
  // have passed and the bar stands near one half. The tolerance of 0.03 is worth about 7 frames.
  EXPECT_NEAR(bar->fillAmount, 0.5f, 0.03f);
  // 120 and 115 make 235 frames, still under the 240 of four seconds; the 10 below bring 245 and
  // the run ends.
  Frames(115);
  EXPECT_EQ(Page(), MenuPages::InGamePage);
  Frames(10);
  EXPECT_EQ(Page(), MenuPages::GameOverPage);
  EXPECT_EQ(gm->PlaysLost, 1);
  EXPECT_FALSE(popup->isOpen());
}

TEST_F(GameOverTest, TheContinueButtonStaysLockedForFourSecondsAfterAPress) {
  // With no video ready the offer stays open after a press, which lets the test press the same
  // button again.
  Launch("nofill");
  DieAt(4);
  Frames(62);
  Press("ContinueButton");
  const EventRecord* pressed = Last("qelvo.ContinuePressed");
  ASSERT_TRUE(pressed);
  ASSERT_EQ(pressed->params.size(), 2u);
  EXPECT_EQ(pressed->params[0].key, "CurrentScore");
  EXPECT_EQ(std::get<long long>(pressed->params[0].value), 4);
  EXPECT_EQ(pressed->params[1].key, "BestScore");
  EXPECT_EQ(std::get<long long>(pressed->params[1].value), 0);
  EXPECT_FALSE(TryPress("ContinueButton"));
  // Press has already run 2 frames and the refused try none, so this ends at 182, inside the lock.
  // The next 60 make 242, past the 240 of four seconds.
  Frames(3 * 60);
  EXPECT_FALSE(TryPress("ContinueButton"));
  Frames(60);
  EXPECT_TRUE(TryPress("ContinueButton")) << "free again after 4 s; the offer is still open";
  EXPECT_EQ(Count("qelvo.ContinuePressed"), 2);
  EXPECT_TRUE(popup->IsOffering());
  Press("DeclineButton");
  EXPECT_EQ(Page(), MenuPages::GameOverPage);
}

TEST_F(GameOverTest, AWatchedVideoPutsTheBallBackIdleAndOnlyOnce) {
  Launch("reward");
  DieAt(5);
  Frames(62);
  Press("ContinueButton");
  Frames(5 * 60);
  ASSERT_TRUE(popup->uiTapText->activeInHierarchy()) << "the tap hint";
  // Just the offer's container is hidden. The popup itself stays open for the tap hint, and it
  // closes on the tap below.
  EXPECT_FALSE(popup->popupContainer->activeSelf());
  auto* ball = dynamic_cast<DefaultPlayer*>(gm->playerManager->currentPlayer.get());
  ASSERT_TRUE(ball);
  // The flag is static and not tied to one ball, so the continue has to clear it. The ball then
  // waits idle until the tap releases it.
  EXPECT_FALSE(PlayerManager::isPlayerDead);
  EXPECT_TRUE(ball->inIdleState);
  EXPECT_TRUE(gm->fromCheckpoint);
  Press("TapButton");
  EXPECT_FALSE(popup->isOpen());
  EXPECT_FALSE(ball->inIdleState);
  EXPECT_FALSE(ui->IsContinuePopupAvtive());
  // The second death ends the run without an offer.
  EventManager::Instance().SendPlayerDeathEvent();
  Frames(62);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_EQ(Page(), MenuPages::GameOverPage);
  EXPECT_EQ(TextAt("GameOverPage/Content/ScoreCard/CurrentScore"), "5");
}

TEST_F(GameOverTest, ANewBestShowsOnceAndRaisesTheCourseBest) {
  Launch();
  LevelInfoPtr main = gm->MainEndlessLevel;
  // Starting from 5, the table meets the limit on both sides: 5 merely equals the best and changes
  // nothing, 6 beats it. The cases share one launch, so their order matters.
  main->BestScore = 5;
  struct Case {
    int score;
    const char* text;
    bool flourish;
    int bestAfter;
  };
  for (const Case& c : {Case{5, "BEST 5", false, 5}, Case{6, "Best 6", true, 6}}) {
    SCOPED_TRACE(c.score);
    ShowGameOver(c.score, main);
    EXPECT_EQ(TextAt("GameOverPage/Content/ScoreCard/CurrentScore"), std::to_string(c.score));
    EXPECT_EQ(TextAt("GameOverPage/Content/ScoreCard/BestScore"), c.text);
    EXPECT_TRUE(Shown("GameOverPage/Content/ScoreCard/BestScore"));
    EXPECT_EQ(Shown("GameOverPage/Content/ScoreCard/NewBestBadge"), c.flourish);
    EXPECT_EQ(gm->newBestScore, c.flourish);
    EXPECT_EQ(main->BestScore, c.bestAfter);
  }
  // The next run on the course: "NEW BEST!" only once it passes 6.
  Press("RetryButton");
  ASSERT_EQ(Page(), MenuPages::InGamePage);
  EXPECT_EQ(gm->levelCollectCoins, 0);
  // Six points only equal the best of 6, so the badge stays hidden; the seventh passes it.
  for (int i = 0; i < 6; ++i) EventManager::Instance().SendPlayerCoinEvent(1);
  EXPECT_FALSE(Shown("InGamePage/Content/BestBadge"));
  EventManager::Instance().SendPlayerCoinEvent(1);
  EXPECT_TRUE(Shown("InGamePage/Content/BestBadge"));

  // A numbered level has no best score on this page.
  auto level = std::make_shared<LevelInfo>(World::Normal, PlayerType::Default01, PlayerVisuals::OneBall, "L", false,
                                           false, false, 4, 0, 0, true);
  ShowGameOver(9, level);
  EXPECT_FALSE(Shown("GameOverPage/Content/ScoreCard/BestScore"));
  EXPECT_EQ(TextAt("GameOverPage/Content/ScoreCard/CurrentScore"), "9");
}

TEST_F(GameOverTest, TheCoinsMissingForTheNextCharacterShowWhenDue) {
  Launch();
  // The table is built on this price: the label is due above half of it, from 61 coins, and below
  // the full 120.
  ASSERT_EQ(gm->CoinsToBuyCharacter, 120);
  struct Case {
    int coins;
    // Offers already on the page. With none the label plays its delayed entrance, with one the
    // plain entrance, and with two it stays away even at 100 coins.
    int offersShown;
    bool shown;
    const char* entrance;
  };
  const Case cases[] = {
      {0, 0, false, nullptr},  {60, 0, false, nullptr}, {61, 0, true, "LabelAnimationDelayed"},
      {119, 1, true, "LabelAnimation"}, {120, 0, false, nullptr}, {200, 0, false, nullptr},
      {100, 2, false, nullptr},
  };
  GOUntilNextLabel* next = UntilNext();
  ASSERT_TRUE(next);
  ShowGameOver(1, gm->MainEndlessLevel);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins, " + std::to_string(c.offersShown) + " offers");
    next->gameObject->SetActive(false);
    // Set past three game overs so that the count can't hold the label back, and so that its
    // return to 0 on showing can be seen.
    next->deathCounter = 5;
    gm->totalCoins = c.coins;
    page->currentLabelNumber = c.offersShown;
    page->DisplayRemaining(true);
    EXPECT_EQ(next->gameObject->activeSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(TextAt("GameOverPage/Content/Offers/UntilNextLabel/Count"), std::to_string(120 - c.coins));
      EXPECT_TRUE(Playing(next->anim, c.entrance));
      EXPECT_EQ(next->deathCounter, 0);
    }
  }
  // At most once every three game overs by itself.
  gm->totalCoins = 61;
  page->currentLabelNumber = 0;
  // From 0 the count reaches 3 on the third game over. The label shows and the count starts again,
  // so the fourth run shows nothing.
  next->deathCounter = 0;
  std::vector<bool> seen;
  for (int run = 0; run < 4; ++run) {
    ShowGameOver(1, gm->MainEndlessLevel);
    seen.push_back(next->gameObject->activeSelf());
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false}));
}

TEST_F(GameOverTest, ShowingAgainWithoutANewRunKeepsTheTextsAndOffersNothing) {
  Launch();
  GameObject* host = scene->CreateGameObject("Offer", Obj("GameOverPage/Content/Offers")->transform);
  auto* label = host->AddComponent<CountingLabel>();
  label->available = true;
  page->sortedLabels = {label};  // the only offer of endless runs here
  ShowGameOver(7, gm->MainEndlessLevel);
  EXPECT_EQ(label->activations, 1);
  EXPECT_EQ(page->currentLabelNumber, 1);
  int deaths = UntilNext()->deathCounter;
  ui->ChangePage(MenuPages::MainPage);
  Frames(1);
  EXPECT_FALSE(host->activeSelf()) << "offers are hidden when the page is left";
  // Emptied so that a page working out its score again would read 0; the 7 below proves that the
  // old text was kept.
  gm->levelCollectCoins = 0;
  ui->ChangePage(MenuPages::GameOverPage);  // back from another page, no new run
  Frames(1);
  EXPECT_EQ(TextAt("GameOverPage/Content/ScoreCard/CurrentScore"), "7");
  EXPECT_EQ(label->activations, 1);
  EXPECT_FALSE(host->activeSelf());
  EXPECT_EQ(UntilNext()->deathCounter, deaths);

  // The background resets every label and the until-next count, whichever page is up.
  ui->ChangePage(MenuPages::MainPage);
  Frames(1);
  UntilNext()->deathCounter = 2;
  Engine::Instance().QueueApplicationPause(true);
  Frames(1);
  EXPECT_EQ(label->resets, 1);
  EXPECT_EQ(UntilNext()->deathCounter, 0);
  Engine::Instance().QueueApplicationPause(false);
  Frames(1);
  EXPECT_EQ(label->resets, 1);
}

TEST_F(GameOverTest, TheButtonsShareGoHomeAndSwitchVibration) {
  Launch();
  // The shared text goes to a file in the test's own folder. LastShareText gives its name relative
  // to that folder, which is how it is read back below.
  Device::SetDataFolder(dir.Path());
  ShowGameOver(12, gm->MainEndlessLevel);

  Press("ShareButton");
  std::ifstream shared(dir.Path() + "/" + Device::LastShareText());
  std::stringstream text;
  text << shared.rdbuf();
  EXPECT_EQ(text.str(), "Can you beat this high score? #12 #Zorbly");
  const EventRecord* share = Last("qelvo.ShareScore");
  ASSERT_TRUE(share);
  EXPECT_EQ(std::get<std::string>(share->params.at(0).value), "12");
  // The press locks the button for a while: it is still locked after the 2 frames of Press and
  // free again 180 frames later.
  EXPECT_FALSE(page->shareButton->interactable);
  Frames(3 * 60);
  EXPECT_TRUE(page->shareButton->interactable);

  bool vibration = gm->userData->isVibrationOn;
  Press("VibrationButton");
  EXPECT_EQ(gm->userData->isVibrationOn, !vibration);
  EXPECT_EQ(TextAt("GameOverPage/Content/VibrationToast/Label"), vibration ? "VIBRATION OFF" : "VIBRATION ON");
  EXPECT_EQ(page->vibrationImg->sprite, vibration ? page->vibrationOffSprite : page->vibrationOnSprite);
  EXPECT_TRUE(Shown("GameOverPage/Content/VibrationToast"));

  Press("HomeButton");
  EXPECT_EQ(Page(), MenuPages::MainPage);
  const EventRecord* home = Last("qelvo.HomeButtonPressed");
  ASSERT_TRUE(home);
  ASSERT_EQ(home->params.size(), 3u);
  EXPECT_EQ(home->params[0].key, "GameMode");
  EXPECT_EQ(std::get<std::string>(home->params[0].value), ToString(gm->MainEndlessLevel->currentGameplay));
  EXPECT_EQ(home->params[1].key, "Level");
  EXPECT_EQ(std::get<long long>(home->params[1].value), 0);
  EXPECT_EQ(home->params[2].key, "IsEndless");
  EXPECT_EQ(std::get<bool>(home->params[2].value), true);
  EXPECT_FALSE(Shown("GameOverPage/Content/VibrationToast"));
  Device::Reset();
}

}  // namespace
}  // namespace zorbly
