// The page and popup framework: page changes, the animation lock, the back step and popups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/spine_test_support.h"
#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/LogCapture.h"
#include "profile/UserData.h"

namespace zorbly {
namespace {

// Each counter goes up before the base call, so it records that the manager called the page,
// whatever the base class then does. A dropped change leaves the target's shows at 0.
struct CountingPage : AbstractMenuPage {
  int shows = 0, hides = 0;
  void Show() override {
    ++shows;
    AbstractMenuPage::Show();
  }
  void Hide(OnHideAnimationEnd cb) override {
    ++hides;
    AbstractMenuPage::Hide(std::move(cb));
  }
};

// Counts OpenPopup calls rather than visible state, which tells a second opening apart from a
// popup that has simply stayed open.
struct CountingPopup : MenuPopup {
  int opened = 0;
  void OpenPopup() override {
    ++opened;
    MenuPopup::OpenPopup();
  }
};

// Builds the clip as JSON text and runs it through the real clip parser. The single curve takes
// scale.x from 0 at time 0 to 1 at the end, so Clip("Show", 0.5f) has its last key at 0.500000 s.
AnimationClipPtr Clip(const std::string& name, float length, bool loop = false) {
  std::string text = "{\"name\": \"" + name + "\", \"length\": " + std::to_string(length) +
                     ", \"wrapMode\": \"" + (loop ? "Loop" : "Once") +
                     "\", \"curves\": [{\"path\": \"\", \"property\": \"scale.x\", \"keys\": [[0, 0], [" +
                     std::to_string(length) + ", 1]]}]}";
  return ParseAnimationClipText(text, name);
}

class UIManagerTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    GameObject* root = scene->CreateGameObject("UI");
    // The root stays inactive while the pages and the hint are wired and is activated last, so the
    // manager starts with its references already filled in.
    root->SetActive(false);
    ui = root->AddComponent<UIManager>();
    for (int i = 0; i < kPageCount; ++i) {
      GameObject* p = scene->CreateGameObject(ToString(static_cast<MenuPages>(i)), root->transform);
      GameObject* content = scene->CreateGameObject("Content", p->transform);
      content->SetActive(false);
      auto* page = p->AddComponent<CountingPage>();
      page->container = content;
      pages.push_back(page);
      // Pages are added in enum order to both lists, so a MenuPages value doubles as an index.
      // Page() and the tests' checks of currentPageIndex rely on this.
      ui->menuPages.emplace_back(page);
    }
    hint = scene->CreateGameObject("Hint", root->transform);
    ui->doubleTapHint = hint;
    root->SetActive(true);
  }
  // Gives a page a clip player with `n` clips (show 0.5 s, hide 0.5 s, looping idle).
  void Animate(MenuPages which, int n) {
    CountingPage* p = Page(which);
    auto* a = p->gameObject->AddComponent<Animation>();
    a->playAutomatically = false;
    const AnimationClipPtr all[] = {Clip("Show", 0.5f), Clip("Hide", 0.5f), Clip("Idle", 1.0f, true)};
    for (int i = 0; i < n; ++i) a->clips.push_back(all[i]);
    p->panelAnimation = a;
    p->Awake();  // the creation step reads the clip names
  }
  CountingPage* Page(MenuPages p) { return pages[static_cast<size_t>(p)]; }
  // Reads the container's own flag. The page object itself stays active, so it says nothing about
  // visibility.
  bool Shown(MenuPages p) { return Page(p)->container->activeSelf(); }

  UIManager* ui = nullptr;
  std::vector<CountingPage*> pages;
  GameObject* hint = nullptr;
};

TEST_F(UIManagerTest, PagesWithoutClipsChangeAtOnceAndHideCallsBackSynchronously) {
  ui->ChangePage(MenuPages::MainPage);
  EXPECT_TRUE(Shown(MenuPages::MainPage));
  ui->ChangePage(MenuPages::GiftPage);
  EXPECT_FALSE(Shown(MenuPages::MainPage));
  EXPECT_TRUE(Shown(MenuPages::GiftPage));
  EXPECT_EQ(ui->currentPageIndex, static_cast<int>(MenuPages::GiftPage));
  EXPECT_EQ(ui->lastPageIndex, static_cast<int>(MenuPages::MainPage));

  bool called = false;
  // The callback must run before Hide returns: no frame is advanced between the call and the
  // check.
  Page(MenuPages::GiftPage)->Hide([&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_FALSE(Shown(MenuPages::GiftPage));
}

TEST_F(UIManagerTest, RequestingTheCurrentPageShowsItAgainWithoutHiding) {
  ui->ChangePage(MenuPages::GamemodsPage);
  ui->ChangePage(MenuPages::GamemodsPage);
  EXPECT_EQ(Page(MenuPages::GamemodsPage)->shows, 2);
  EXPECT_EQ(Page(MenuPages::GamemodsPage)->hides, 0);
}

TEST_F(UIManagerTest, ChangesWhileAnimatingAreDroppedNotQueued) {
  Animate(MenuPages::MainPage, 3);
  ui->ChangePage(MenuPages::MainPage);
  EXPECT_TRUE(Page(MenuPages::MainPage)->inAnimation);
  ui->ChangePage(MenuPages::GiftPage);  // during the three-clip show
  // At 60 frames a second, 45 frames are 0.75 s, comfortably past the 0.5 s show clip.
  Frames(45);
  EXPECT_FALSE(Page(MenuPages::MainPage)->inAnimation);
  EXPECT_EQ(ui->currentPageIndex, 0);
  EXPECT_EQ(Page(MenuPages::GiftPage)->shows, 0);
  // The looping idle is running while inAnimation is already false, so an idle page accepts
  // changes.
  EXPECT_TRUE(ui->menuPages[0]->panelAnimation->IsPlaying("Idle"));

  ui->ChangePage(MenuPages::AboutUsPage);  // starts the hide clip
  EXPECT_EQ(ui->currentPageIndex, 0);    // until the hide ends, the old page is current
  ui->ChangePage(MenuPages::GiftPage);     // during the hide: dropped
  Frames(45);
  EXPECT_EQ(ui->currentPageIndex, static_cast<int>(MenuPages::AboutUsPage));
  EXPECT_TRUE(Shown(MenuPages::AboutUsPage));
  EXPECT_FALSE(Shown(MenuPages::MainPage));
  EXPECT_EQ(Page(MenuPages::GiftPage)->shows, 0);
}

TEST_F(UIManagerTest, PagesWithFewerThanThreeClipsDoNotLockOnTheirShowClip) {
  // With two clips the show does not set inAnimation, so the next change is accepted in the same
  // frame. The hide does set it, and the new page becomes current after its 0.5 s.
  Animate(MenuPages::MainPage, 2);
  ui->ChangePage(MenuPages::MainPage);
  EXPECT_FALSE(Page(MenuPages::MainPage)->inAnimation);
  ui->ChangePage(MenuPages::GiftPage);  // accepted: the hide clip runs
  EXPECT_TRUE(Page(MenuPages::MainPage)->inAnimation);
  Frames(45);
  EXPECT_EQ(ui->currentPageIndex, static_cast<int>(MenuPages::GiftPage));
}

TEST_F(UIManagerTest, BackStepsLeadHomeFromTheWinAndPrizePages) {
  ui->ChangePage(MenuPages::WinPage);
  ui->ChangePage(MenuPages::GiftPage);
  EXPECT_EQ(ui->lastPageIndex, 0);  // the win page is remembered as the main page
  ui->BackPage();
  EXPECT_EQ(ui->currentPageIndex, 0);
  EXPECT_TRUE(Shown(MenuPages::MainPage));

  ui->ChangePage(MenuPages::WinAPrizePage);
  ui->ChangePage(MenuPages::CharacterSelectPage);
  // Unlike the win page, the prize page is remembered under its own index. It is the back step
  // that diverts to the main page, and it resets lastPageIndex to 0 as well.
  ASSERT_EQ(ui->lastPageIndex, static_cast<int>(MenuPages::WinAPrizePage));
  ui->BackPage();
  EXPECT_EQ(ui->currentPageIndex, 0);
  EXPECT_EQ(ui->lastPageIndex, 0);
  ui->ChangePage(MenuPages::LevelSelectorPage);
  ui->BackPage();
  ui->BackPage();  // a second back step still leads to the main page
  EXPECT_EQ(ui->currentPageIndex, 0);
}

TEST_F(UIManagerTest, BackStepWhileAnimatingIsDroppedButTheIndexReadsMainPage) {
  ui->ChangePage(MenuPages::GiftPage);
  Animate(MenuPages::LevelSelectorPage, 3);
  ui->ChangePage(MenuPages::LevelSelectorPage);
  ui->BackPage();
  // The page before this one was GiftPage, yet the index reads 0 while currentPage is still the
  // level selector. After a dropped back step the two disagree, so currentPage tells what is on
  // screen.
  EXPECT_EQ(ui->currentPageIndex, 0);
  EXPECT_EQ(ui->currentPage.get(), Page(MenuPages::LevelSelectorPage));
  EXPECT_FALSE(Shown(MenuPages::GiftPage));
}

TEST_F(UIManagerTest, UnknownPagesAreRefusedWithAnError) {
  LogCapture log;
  // One value past the real pages and one below them: each logs its own error and leaves
  // currentPage null.
  ui->ChangePage(MenuPages::INVALID_PAGE);
  ui->ChangePage(static_cast<MenuPages>(-1));
  EXPECT_EQ(log.errors.size(), 2u);
  EXPECT_FALSE(ui->currentPage);
}

TEST_F(UIManagerTest, PopupsOpenCloseAndForward) {
  GameObject* obj = scene->CreateGameObject("ReviewPopup");
  GameObject* bg = scene->CreateGameObject("ReviewBackground", obj->transform);
  bg->SetActive(false);
  auto* popup = obj->AddComponent<CountingPopup>();
  popup->background = bg;
  ui->reviewPopup = popup;

  // Without a clip player a close is immediate.
  popup->Open();
  EXPECT_TRUE(bg->activeSelf());
  popup->Close();
  EXPECT_FALSE(bg->activeSelf());

  int oks = 0, cancels = 0;
  // The cancel callback comes first, the OK callback second. Cancel closes the popup by itself
  // after its callback, while OK leaves it open when a callback is set.
  popup->SetButtons([&] { ++cancels; }, [&] { ++oks; });
  popup->Open();
  popup->OnOkBtn();  // the callback decides about closing
  EXPECT_EQ(oks, 1);
  EXPECT_TRUE(bg->activeSelf());
  popup->OnCancelBtn();
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(bg->activeSelf());
  popup->ClearDelegates();
  popup->Open();
  popup->OnOkBtn();  // no callback: closes
  EXPECT_FALSE(bg->activeSelf());

  // Two requests within 1.5 s open it twice, each after 1.5 s.
  ui->OpenRatePopup();
  Frames(30);
  ui->OpenRatePopup();
  EXPECT_EQ(popup->opened, 0);
  // The requests fall at frames 0 and 30 and are due at about 90 and 120. The checks at frames 30,
  // 92 and 122 therefore see 0, 1 and 2 openings.
  Frames(62);
  EXPECT_EQ(popup->opened, 1);
  Frames(30);
  EXPECT_EQ(popup->opened, 2);
  EXPECT_EQ(ui->OpenPopupNames(), std::vector<std::string>{"ReviewPopup"});  // by the popup's own name

  LogCapture log;
  // None of these three popups was assigned in SetUp, so each request logs one error instead of
  // opening anything.
  ui->OpenSoundPopup();
  ui->OpenInformationPopup("t", "i", "ok", [] {});
  ui->OpenNotificationPopup();
  EXPECT_EQ(log.errors.size(), 3u);
  EXPECT_TRUE(log.Contains("sound popup is not configured"));
}

TEST_F(UIManagerTest, ClosingWithAClipWaitsForItsEnd) {
  GameObject* obj = scene->CreateGameObject("Popup");
  GameObject* bg = scene->CreateGameObject("Background", obj->transform);
  auto* a = bg->AddComponent<Animation>();
  a->playAutomatically = false;
  a->clips = {Clip("OpenAnim", 0.25f), Clip("CloseAnim", 0.5f)};
  auto* popup = obj->AddComponent<MenuPopup>();
  popup->anim = a;
  popup->background = bg;
  popup->Open();
  popup->Close();
  // The close clip lasts 30 frames. The background must stay active while it plays, because the
  // clip player sits on that object: still active at frame 10, gone by frame 50.
  Frames(10);
  EXPECT_TRUE(bg->activeSelf());
  Frames(40);
  EXPECT_FALSE(bg->activeSelf());
}

TEST_F(UIManagerTest, DoubleTapHintCountsAViewingAndHidesAfterItsTime) {
  GameObject* g = scene->CreateGameObject("GameManager");
  g->AddComponent<GameManager>();
  ui->ChangePage(MenuPages::InGamePage);
  Frames(60);  // let the page change finish: it takes the hint down when it does
  // Hidden by hand so that the next check can pass only through DisplayHint.
  hint->SetActive(false);
  ui->DisplayHint();
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_EQ(Prefs().GetInt("doubleTapTimesViewed"), 1);
  // The hint lasts 5 s, or 300 frames: still up at 290, down at 305.
  Frames(60 * 5 - 10);
  EXPECT_TRUE(hint->activeSelf());
  Frames(15);
  EXPECT_FALSE(hint->activeSelf());
  // No frames pass after this call, so the hint is still up when the page change below removes it.
  ui->DisplayHint();
  EXPECT_EQ(Prefs().GetInt("doubleTapTimesViewed"), 2);
  ui->ChangePage(MenuPages::GameOverPage);  // a page change takes the hint down
  EXPECT_FALSE(hint->activeSelf());
}

}  // namespace
}  // namespace zorbly
