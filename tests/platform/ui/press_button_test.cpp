// Automation clicks buttons through the same pointer path a finger takes.
#include "platform/ui/Selectable.h"
#include "ui_test_support.h"

namespace zorbly::testing {
namespace {

// Scene for the press tests. UiTest sets a 750 x 1334 screen, so the centred PlayButton, offset by
// -200, has its middle at (375, 467). Each other button differs from it in one way that rules it
// out: ShopButton is not interactable, Away sits 2000 units right of centre, past the 750-wide
// screen, and the second PlayButton shares the name but lies under an inactive page.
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
  // Counts clicks on the button at path, which must exist and carry a Button. The counter lives on
  // the heap, so the listener's pointer and the returned reference stay valid when owned_ grows on
  // a later call.
  int& Clicks(const std::string& path) {
    auto* c = new int(0);
    owned_.emplace_back(c);
    scene->Find(path)->GetComponent<Button>()->onClick.AddListener([c] { ++*c; });
    return *c;
  }
  // Keeps the counters alive until the fixture is destroyed, which is after TearDown has reset the
  // engine.
  std::vector<std::unique_ptr<int>> owned_;
};

TEST_F(PressButtonTest, PressesByNameAndPathSuffixThroughThePointer) {
  Load(kMenu);
  int& play = Clicks("/Canvas/MainPage/PlayButton");
  int& hidden = Clicks("/Canvas/SettingsPage/PlayButton");
  for (const char* name : {"PlayButton", "MainPage/PlayButton", "/Canvas/MainPage/PlayButton"}) {
    SCOPED_TRACE(name);
    // The count carries over between names, so each pass compares with its own start: 0, 1, then
    // 2.
    int before = play;
    std::string err;
    ASSERT_TRUE(UI::PressButton(name, &err)) << err;
    Frames(1);
    EXPECT_EQ(play, before) << "the press lands first, the click on release";
    // Fatal on mismatch, because the next line reads touch 0.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frames(1);
    EXPECT_EQ(play, before + 1);
  }
  EXPECT_EQ(hidden, 0) << "the inactive page's button of the same name is left alone";
  // Only one of the four buttons is listed: the disabled, off-screen and inactive ones are left
  // out.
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
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
    std::string err;
    EXPECT_FALSE(UI::PressButton(c.name, &err)) << c.name;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
  }
  Frames(2);
  EXPECT_EQ(Input::touchCount(), 0) << "a failed press queues no pointer";

  // A button under a popup is covered: pressing it through the pointer would hit the popup.
  std::vector<std::string> errors;
  // Shade stretches over the whole screen on a canvas with sortingOrder 1, so it also lies over
  // PlayButton's middle. The popup joins the menu already in the scene, and no frame runs between
  // loading it and the press.
  ASSERT_TRUE(LoadSceneText(*scene, R"({"name": "Popup", "components": [{"type": "Canvas", "sortingOrder": 1}],
      "children": [{"name": "Shade", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                    "sizeDelta": [0, 0]}, "components": [{"type": "Image"}]}]})",
                            "popup", &errors));
  std::string err;
  EXPECT_FALSE(UI::PressButton("PlayButton", &err));
  EXPECT_NE(err.find("covered"), std::string::npos) << err;
}

}  // namespace
}  // namespace zorbly::testing
