// Automation clicks buttons through the same pointer path a finger takes.
#include "platform/ui/Selectable.h"
#include "ui_test_support.h"

namespace zorbly::testing {
namespace {

// One button can be pressed, and the others are each ruled out differently: ShopButton is not
// interactable, the second PlayButton sits on an inactive page, and Away lies 2000 units from the
// centre, past the screen edge.
constexpr const char* kMenu = R"([
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "MainPage", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "children": [
       {"name": "PlayButton", "transform": {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 120]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "ShopButton", "transform": {"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [300, 120]},
        "components": [{"type": "Image"}, {"type": "Button", "interactable": false}]},
       {"name": "Away", "transform": {"type": "RectTransform", "anchoredPosition": [2000, 0]},
        "components": [{"type": "Image"}, {"type": "Button"}]}
     ]},
    {"name": "SettingsPage", "active": false, "transform": {"type": "RectTransform"},
     "children": [{"name": "PlayButton", "transform": {"type": "RectTransform"},
                   "components": [{"type": "Image"}, {"type": "Button"}]}]}
  ]}
])";

class PressButtonTest : public UiTest {
 protected:
  // Adds a click listener to the button at `path` and returns the counter it raises. Counting
  // starts here, so earlier presses do not show. The object must exist and carry a Button, since
  // the lookup result is used directly.
  int& Clicks(const std::string& path) {
    auto* c = new int(0);
    owned_.emplace_back(c);
    scene->Find(path)->GetComponent<Button>()->onClick.AddListener([c] { ++*c; });
    return *c;
  }
  // Holds each counter by pointer, because listeners and tests keep the address of the int while
  // later calls grow the vector. A vector of plain ints could move them and leave those references
  // dangling.
  std::vector<std::unique_ptr<int>> owned_;
};

TEST_F(PressButtonTest, PressesByNameAndPathSuffixThroughThePointer) {
  Load(kMenu);
  int& play = Clicks("/Canvas/MainPage/PlayButton");
  int& hidden = Clicks("/Canvas/SettingsPage/PlayButton");
  for (const char* name : {"PlayButton", "MainPage/PlayButton", "/Canvas/MainPage/PlayButton"}) {
    SCOPED_TRACE(name);
    int before = play;
    std::string err;
    // A true result means only that the press was queued. The next frame puts the touch down and
    // the one after lifts it, which is when the click fires.
    ASSERT_TRUE(UI::PressButton(name, &err)) << err;
    Frames(1);
    EXPECT_EQ(play, before) << "the press lands first, the click on release";
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frames(1);
    EXPECT_EQ(play, before + 1);
  }
  EXPECT_EQ(hidden, 0) << "the inactive page's button of the same name is left alone";
  // The listing leaves out what a press would refuse: of the four buttons in the menu, the
  // disabled, off-screen and inactive ones are missing.
  auto listed = UI::FindButtons();
  EXPECT_EQ(listed, (std::vector<std::string>{"/Canvas/MainPage/PlayButton"}));
}

TEST_F(PressButtonTest, FailsWithAMessageWhenNoButtonQualifies) {
  Load(kMenu);
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"ShopButton", "not interactable"},
      {"SettingsPage/PlayButton", "no active button"},  // inactive page
      {"Button", "no active button"},                   // a suffix must be whole names
      {"Away", "off screen"},
      {"Missing", "/Canvas/MainPage/PlayButton"},       // the message lists what could be pressed
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(UI::PressButton(c.name, &err)) << c.name;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
  }
  Frames(2);
  EXPECT_EQ(Input::touchCount(), 0) << "a failed press queues no pointer";

  // A button under a popup is covered: pressing it through the pointer would hit the popup.
  std::vector<std::string> errors;
  // The popup loads into the same scene beside the menu. Its Shade stretches over the whole
  // canvas, and sorting order 1 puts it in front; it has an Image but no button, which is enough
  // to block.
  ASSERT_TRUE(LoadSceneText(*scene, R"({"name": "Popup", "components": [{"type": "Canvas", "sortingOrder": 1}],
      "children": [{"name": "Shade", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                    "sizeDelta": [0, 0]}, "components": [{"type": "Image"}]}]})",
                            "popup", &errors));
  std::string err;
  // PlayButton is still active, interactable and on screen, so the cover alone causes the refusal.
  EXPECT_FALSE(UI::PressButton("PlayButton", &err));
  EXPECT_NE(err.find("covered"), std::string::npos) << err;
}

}  // namespace
}  // namespace zorbly::testing

namespace zorbly::testing {
namespace {

// Two rows with buttons of the same names, the second far down a scroll view's list.
constexpr const char* kRows = R"([
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Scroll", "transform": {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [600, 400]},
     "components": [{"type": "Image"}, {"type": "RectMask2D"},
                    {"type": "ScrollRect", "content": {"ref": "./List", "component": "RectTransform"}, "horizontal": false}],
     "children": [
       {"name": "List", "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                      "sizeDelta": [0, 3000]},
        "children": [
          {"name": "Level01", "transform": {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                            "anchoredPosition": [0, -100], "sizeDelta": [200, 100]},
           "children": [{"name": "PlayButton", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]}]},
          {"name": "Level02", "transform": {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                            "anchoredPosition": [0, -2800], "sizeDelta": [200, 100]},
           "children": [{"name": "PlayButton", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]}]}
        ]}
     ]},
    {"name": "Extra", "transform": {"type": "RectTransform", "anchoredPosition": [0, 500], "sizeDelta": [200, 100]},
     "children": [{"name": "Level01", "transform": {"type": "RectTransform"},
                   "children": [{"name": "PlayButton", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]}
  ]}
])";

// A path must fit exactly one active button, while a bare name may fit several. Level01/PlayButton
// ends both the List and the Extra path and is refused; adding List/ in front leaves one match.
TEST_F(PressButtonTest, APathNamesOneButtonAndAButtonDownAListIsScrolledTo) {
  Load(kRows);
  struct Case {
    const char* name;
    const char* message;  // empty: pressed
  } cases[] = {
      {"Level01/PlayButton", "matches 2 active buttons"},
      {"Level01//PlayButton", "not a path"},
      {"Level01/", "not a path"},
      {"Level03/PlayButton", "no active button"},
      {"List/Level01/PlayButton", ""},
      {"Scroll/List/Level02/PlayButton", ""},  // 2800 units down a 400-unit view
      {"PlayButton", ""},                      // a plain name still presses the topmost
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    bool pressed = UI::PressButton(c.name, &err);
    EXPECT_EQ(pressed, *c.message == 0) << err;
    if (*c.message) EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // A press takes two frames, down and then up, so each round finishes its touch before the next
    // one starts.
    Frames(2);
  }
  // Attached after the table so that its presses on Level02 stay out of the count. The table sees
  // only the return value; this part proves that the click lands.
  int& far = Clicks("/Canvas/Scroll/List/Level02/PlayButton");
  std::string err;
  // Level02 spans 2750 to 2850 units below the list's top and the view shows 400, so the list has
  // to move by at least 2450 to show the row whole. Its 3000 units allow 2600, which is enough.
  ASSERT_TRUE(UI::PressButton("Level02/PlayButton", &err)) << err;
  Frames(2);
  EXPECT_EQ(far, 1) << "the click reached the button scrolled into view";
}

}  // namespace
}  // namespace zorbly::testing

namespace zorbly::testing {
namespace {

// Toggles are pressed through the same call as buttons. The switch starts on, so two presses take
// it off and on again.
TEST_F(PressButtonTest, PressesAToggleWhichFlipsIt) {
  Load(R"([
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "MusicToggle", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
     "components": [{"type": "Image"}, {"type": "Toggle", "isOn": true}]}
  ]}
])");
  auto* toggle = scene->Find("/Canvas/MusicToggle")->GetComponent<Toggle>();
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&heard](bool on) { heard.push_back(on); });
  std::string err;
  ASSERT_TRUE(UI::PressButton("MusicToggle", &err)) << err;
  Frames(2);
  EXPECT_FALSE(toggle->isOn);
  ASSERT_TRUE(UI::PressButton("MusicToggle", &err)) << err;
  Frames(2);
  EXPECT_TRUE(toggle->isOn);
  // One entry for each press: the listener gets the new value, and neither press notifies twice.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace zorbly::testing
