// The character page on the shipped main scene (the carousel's list, moves, filter, play button
// and locked face), the swipe rule, and the two small components of the character screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/main_scene_test_support.h"
#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/input/Input.h"
#include "platform/render/Display.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneLoader.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"
#include "rewards/CharacterSelectPage.h"
#include "rewards/CharacterWidgets.h"

namespace zorbly {
namespace {

TEST(SwipeStep, OnlyMostlyHorizontalSwipesMoveOneCharacter) {
  struct Case {
    Vector2 from, to;
    int step;
  } cases[] = {
      {{600, 800}, {100, 810}, 1},    // to the left: the next character
      {{100, 800}, {600, 790}, -1},   // to the right: the previous one
      {{0, 0}, {-87, 49}, 1},         // the vertical part just under 0.5 counts
      {{0, 0}, {-86.6f, 50}, 0},      // exactly 0.5 does not
      {{0, 0}, {86.6f, -50}, 0},
      {{300, 200}, {320, 900}, 0},    // mostly up
      {{300, 300}, {300, 300}, 0},    // a tap: no movement at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(SwipeStep(c.from, c.to, 0.5f), c.step) << c.to.x - c.from.x << ", " << c.to.y - c.from.y;
}

class CharacterPageTest : public testing::MainSceneTest {
 protected:
  // A portrait screen, so that touches land where the player's would (nothing is drawn).
  void SetUp() override {
    MainSceneTest::SetUp();
    ASSERT_TRUE(Display::OpenHeadless(750, 1334));
  }
  void TearDown() override {
    Display::Close();
    MainSceneTest::TearDown();
  }
  // Past the loading screen, whose countdown would otherwise open the main page later.
  void ToMain() {
    Launch();
    ToMainPage();
  }
  CharacterSelectPage* Carousel() const { return Obj("CharacterSelectPage")->GetComponent<CharacterSelectPage>(); }
  PlayerManager* Players() const { return gm->playerManager.get(); }
  void Open() {
    // A page playing its show clip refuses a change.
    for (int i = 0; i < 120 && ui->currentPage && ui->currentPage->inAnimation; ++i) Frames(1);
    ui->ChangePage(MenuPages::CharacterSelectPage);
    Settle();
    ASSERT_EQ(Page(), MenuPages::CharacterSelectPage);
  }
  // Long enough for the strip to glide across the whole list and arrive.
  void Settle() { Frames(120); }
  std::string Index() const { return TextAt("CharacterSelectPage/Content/CharacterIndex"); }
  std::string Name() const { return TextAt("CharacterSelectPage/Content/CharacterName"); }
  bool PlayShown() const { return Shown("CharacterSelectPage/Content/SelectCharacterButton"); }
  bool LockedShown() const { return Shown("CharacterSelectPage/Content/LockedPlate"); }
  // A finger across the carousel from one screen point (pixels, y up) to another.
  void Swipe(Vector2 from, Vector2 to) {
    Input::PointerDown(0, from);
    Frames(1);
    Input::PointerMove(0, to);
    Frames(1);
    Input::PointerUp(0, to);
    Frames(1);
    Settle();
  }
};

TEST_F(CharacterPageTest, EveryShowListsEveryCharacterAndStartsAgainAtTheFirst) {
  ToMain();
  Open();
  EXPECT_EQ(Index(), "1/53");
  EXPECT_EQ(Name(), "Classic");
  EXPECT_TRUE(PlayShown());
  for (int i = 0; i < 3; ++i) Carousel()->OnSwitchChar(1);
  Settle();
  EXPECT_EQ(Index(), "4/53");
  EXPECT_EQ(Name(), "Beach Ball");
  Press("BackButton");
  EXPECT_EQ(Page(), MenuPages::MainPage);
  Open();
  EXPECT_EQ(Index(), "1/53");
  EXPECT_EQ(Name(), "Classic");
}

TEST_F(CharacterPageTest, TheListFollowsOrderIdNotTheSkinList) {
  ToMain();
  std::swap(Players()->playerSkins[1].OrderID, Players()->playerSkins[40].OrderID);
  Open();
  Carousel()->OnSwitchChar(1);
  Settle();
  EXPECT_EQ(Name(), "Bubble");
  EXPECT_EQ(Carousel()->skinIndexes[1], 40);
}

TEST_F(CharacterPageTest, MovesStopAtBothEndsAndMostlyVerticalSwipesMoveNothing) {
  ToMain();
  Open();
  CharacterSelectPage* page = Carousel();
  const int last = static_cast<int>(page->skins.size()) - 1;
  const float w = 750, y = 820;
  struct Case {
    const char* what;
    int start;
    Vector2 from, to;  // a swipe; none: the previous arrow
    int expected;
  } cases[] = {
      {"swipe left at the first", 0, {600, y}, {150, y + 20}, 1},
      {"swipe right at the second", 1, {150, y}, {600, y - 20}, 0},
      {"swipe left at the last", last, {600, y}, {150, y}, last},
      {"swipe right at the first", 0, {150, y}, {600, y}, 0},
      {"mostly up", 5, {w / 2, 500}, {w / 2 + 40, 1100}, 5},
      {"a tap on the carousel", 5, {w / 2, y}, {w / 2, y}, 5},
      {"previous arrow at the first", 0, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->GotoCharacter(c.start);
    if (c.from == c.to && c.from == Vector2{}) {
      page->OnSwitchChar(-1);
      Settle();
    } else {
      Swipe(c.from, c.to);
    }
    EXPECT_EQ(page->currentIndex, c.expected);
    EXPECT_EQ(page->nextIndex, c.expected);
    EXPECT_FALSE(page->swipeStart);
  }
  page->GotoCharacter(last);
  page->OnSwitchChar(1);
  Settle();
  EXPECT_EQ(Index(), "53/53");
}

TEST_F(CharacterPageTest, TheOwnedFilterListsOwnedOnesAndPlayWearsTheSkinListIndex) {
  ToMain();
  gm->UnlockCharacter(7);  // besides the first character and the VIP one (index 3)
  Open();
  Press("FilterButton");
  Settle();
  EXPECT_FALSE(Carousel()->allFilter);
  EXPECT_EQ(Index(), "1/3");
  Press("NextCharacterButton");
  Press("NextCharacterButton");
  Settle();
  EXPECT_EQ(Index(), "3/3");
  EXPECT_EQ(Name(), "Ringed Planet");
  Press("SelectCharacterButton");
  EXPECT_EQ(Page(), MenuPages::MainPage);

  EXPECT_EQ(gm->userData->currentCharacter, 7);
  EXPECT_EQ(Prefs().GetInt("CurrentCharacter"), 7);
  EXPECT_EQ(Players()->currentSkin, 7);
  // A character the skin list does not have is neither worn nor stored.
  gm->SetPlayerSkin(53);
  EXPECT_EQ(Players()->currentSkin, 7);
  EXPECT_EQ(Prefs().GetInt("CurrentCharacter"), 7);
  // The filter stays as chosen for the next visit.
  Open();
  EXPECT_EQ(Index(), "1/3");
  Press("FilterButton");
  Settle();
  EXPECT_EQ(Index(), "1/53");
}

TEST_F(CharacterPageTest, ALockedCharacterShowsItsLockedFaceUntilItIsWon) {
  ToMain();
  Open();
  CharacterSelectPage* page = Carousel();
  for (int i = 0; i < 5; ++i) page->OnSwitchChar(1);
  Settle();
  ASSERT_EQ(page->skinIndexes[5], 5);
  UICharacter* cell = page->characters[5].get();
  EXPECT_FALSE(PlayShown());
  EXPECT_TRUE(LockedShown());
  EXPECT_TRUE(cell->lockedFace->activeSelf());
  EXPECT_EQ(TextAt("CharacterSelectPage/Content/CharacterHint"), "COLLECT 120 COINS TO WIN A BALL");
  gm->UnlockCharacter(5);
  EXPECT_TRUE(PlayShown());
  EXPECT_FALSE(LockedShown());
  EXPECT_FALSE(cell->lockedFace->activeSelf());
  EXPECT_EQ(TextAt("CharacterSelectPage/Content/CharacterHint"), "TAP PLAY TO WEAR IT");
}

TEST_F(CharacterPageTest, ACellWithoutBackgroundPictureIsClearAndTheSelectedCellHidesItsBall) {
  ToMain();
  Open();
  CharacterSelectPage* page = Carousel();
  UICharacter* first = page->characters[0].get();
  UICharacter* second = page->characters[1].get();
  EXPECT_FALSE(first->img->gameObject->activeSelf());  // the big picture stands in for it
  EXPECT_TRUE(second->img->gameObject->activeSelf());
  EXPECT_EQ(second->bgImg->color, (Color{1, 1, 1, 0}));
  EXPECT_FALSE(second->bgImg->sprite);
  auto plate = Sprite::Create("plate", Texture::FromPixels("plate", 1, 1, {255, 255, 255, 255}));
  second->Init(PlayerSkins::Ch5, page->skins[1].ballSkin, plate);
  EXPECT_EQ(second->skinId, PlayerSkins::Ch5);
  EXPECT_EQ(second->bgImg->sprite, plate);
}

// A strip of three 200-unit cells, 20 apart, in a 600-unit rect.
const char* const kStrip = R"({"objects": [
  {"name": "View", "components": [{"type": "ScrollRect"}], "children": [
    {"name": "Strip", "transform": {"type": "RectTransform", "sizeDelta": [600, 200]},
     "components": [{"type": "HorizontalLayoutGroup", "spacing": 20, "childForceExpandWidth": false},
                    {"type": "SpinContent", "scrollRect": {"ref": "/View", "component": "ScrollRect"},
                     "characters": [{"ref": "./A"}, {"ref": "./B"}, {"ref": "./C"}]}],
     "children": [{"name": "A", "transform": {"type": "RectTransform", "sizeDelta": [200, 200]}},
                  {"name": "B", "transform": {"type": "RectTransform", "sizeDelta": [200, 200]}},
                  {"name": "C", "transform": {"type": "RectTransform", "sizeDelta": [200, 200]}}]}]}
]})";

TEST_F(CharacterPageTest, SpinContentFollowsTheMiddleCellAndStopsAtItsEnds) {
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*scene, kStrip, "strip.json", &errors)) << (errors.empty() ? "" : errors[0]);
  Frames(3);  // the first frame, then the layout 0.01 s later
  auto* spin = scene->Find("/View/Strip")->GetComponent<SpinContent>();
  auto* scroll = scene->Find("/View")->GetComponent<ScrollRect>();
  Transform* strip = spin->transform();
  EXPECT_FLOAT_EQ(spin->spaceBetweenChars, 220);
  EXPECT_FLOAT_EQ(spin->rightClampPos.x, 380);  // 300 - 20 + 100
  EXPECT_FLOAT_EQ(spin->leftClampPos.x, -380);
  EXPECT_FLOAT_EQ(strip->localPosition().x, 380);
  struct Case {
    float x, vx;
    int index;
    float after;
  } cases[] = {
      {380 - 450, 0, 2, 380 - 450},  // 450 / 220 = 2.04: the third cell
      {380 - 700, 0, 2, 380 - 700},  // a fourth cell does not exist: the index stays
      {380 - 100, 0, 0, 380 - 100},
      {400, 50, 0, 380},              // moving right past the right end: held there
      {-400, -50, 0, -380},           // moving left past the left end
      {400, -50, 0, 400},             // moving back in: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    strip->SetLocalPosition({c.x, strip->localPosition().y, 0});
    scroll->velocity = {c.vx, 0};
    spin->OnScrollValueChanged();
    EXPECT_EQ(spin->currentCharIndex, c.index);
    EXPECT_FLOAT_EQ(strip->localPosition().x, c.after);
    EXPECT_EQ(scroll->velocity.x, c.after == c.x ? c.vx : 0);
  }
}

TEST_F(CharacterPageTest, TheEntranceDecorationTurnsAndGlidesItsTwoSidesIn) {
  const char* const kDeco = R"({"objects": [
    {"name": "Rays", "components": [{"type": "UICharEnterAnim", "speed": 30,
                                     "left": {"ref": "/L"}, "right": {"ref": "/R"}}]},
    {"name": "L", "transform": {"position": [-400, 0, 0]}},
    {"name": "R", "transform": {"position": [400, 0, 0]}}
  ]})";
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*scene, kDeco, "deco.json", &errors)) << (errors.empty() ? "" : errors[0]);
  Frames(1);
  const float dt = Time::deltaTime;
  ASSERT_GT(dt, 0);
  EXPECT_NEAR(scene->Find("/Rays")->transform->localRotation(), 30 * dt, 1e-4);
  EXPECT_NEAR(scene->Find("/L")->transform->localPosition().x, -400 + 450 * dt, 1e-3);
  EXPECT_NEAR(scene->Find("/R")->transform->localPosition().x, 400 - 450 * dt, 1e-3);
  Frames(600);
  EXPECT_NEAR(scene->Find("/L")->transform->localPosition().x, 50, 1);
  EXPECT_NEAR(scene->Find("/R")->transform->localPosition().x, -50, 1);
}

}  // namespace
}  // namespace zorbly
