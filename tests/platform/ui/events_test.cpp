// Pointer events: clicks on release inside, blocking, stacking order, scroll drags, toggles,
// text fields and data bindings.
#include <deque>

#include "platform/scene/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "ui_test_support.h"

namespace zorbly::testing {

// A target for data bindings: records what it was called with.
class UiProbe : public Component {
 public:
  // One entry for each call, the method name first and then its argument, so that a test can check
  // order and values together.
  std::vector<std::string> calls;
  void Record(std::string s) { calls.push_back("Record:" + s); }
  void Add(int n) { calls.push_back("Add:" + std::to_string(n)); }
  void Switch(bool on) { calls.push_back(on ? "Switch:on" : "Switch:off"); }
  void Ping() { calls.push_back("Ping"); }
};
// Registration runs while static objects are set up, before any test starts, so scene data can
// already name the component and its methods. The strings given here are the ones that a binding's
// "method" must match.
static const bool kProbeRegistered = RegisterComponent<UiProbe>("UiProbe", [](FieldList<UiProbe>& f) {
  f.Method("Record", &UiProbe::Record);
  f.Method("Add", &UiProbe::Add);
  f.Method("Switch", &UiProbe::Switch);
  f.Method("Ping", &UiProbe::Ping);
});

namespace {

// Two buttons side by side and one big backdrop button behind them.
constexpr const char* kButtons = R"({"name": "Canvas", "transform": {"type": "RectTransform"},
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Backdrop", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Play", "transform": {"type": "RectTransform", "anchoredPosition": [-150, 0], "sizeDelta": [200, 100]},
     "components": [{"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Label", "transform": {"type": "RectTransform", "sizeDelta": [180, 80]},
                   "components": [{"type": "Text", "text": "Play", "raycastTarget": true}]}]},
    {"name": "Shop", "transform": {"type": "RectTransform", "anchoredPosition": [150, 0], "sizeDelta": [200, 100]},
     "components": [{"type": "Image"}, {"type": "Button", "interactable": false}]}
  ]})";

class EventsTest : public UiTest {
 protected:
  // Adds a click listener to the button at this path and returns the count it keeps. The object
  // must exist and have a Button, since neither lookup is checked. A second call for the same
  // button adds another listener with its own count from 0.
  int& Counter(const std::string& path) {
    counters_.push_back(0);
    int* c = &counters_.back();
    scene->Find(path)->GetComponent<Button>()->onClick.AddListener([c] { ++*c; });
    return *c;
  }
  // A deque, because adding to its end leaves earlier elements where they are. The listeners and
  // the returned references point into it, and a vector could move them as it grows.
  std::deque<int> counters_;
};

TEST_F(EventsTest, ClickFiresOnReleaseInsideTheSameButton) {
  Load(kButtons);
  int& play = Counter("/Canvas/Play");
  int& backdrop = Counter("/Canvas/Backdrop");
  // The canvas is 750 units wide, so its middle is 375, and the button sits 150 to the left of it.
  // The button covers x 125 to 325 and y 617 to 717.
  Vector2 in = Centre("/Canvas/Play");  // (225, 667)
  Vector2 out{in.x, in.y + 300};        // on the backdrop

  Down(in);
  EXPECT_EQ(play, 0) << "nothing on press";
  EXPECT_TRUE(scene->Find("/Canvas/Play")->GetComponent<Button>()->isPressed());
  Up(in);
  EXPECT_EQ(play, 1);

  // Released outside: no click, for either of them.
  Down(in);
  Move(out);
  // The pressed state ends as soon as the pointer leaves, before any release.
  EXPECT_FALSE(scene->Find("/Canvas/Play")->GetComponent<Button>()->isPressed());
  Up(out);
  EXPECT_EQ(play, 1);
  // The release was over the backdrop, but the press was not, so it gets no click either.
  EXPECT_EQ(backdrop, 0);

  // Slid out and back in before the release: still a click.
  Down(in);
  Move(out);
  // Only 20 to the side of the centre, so still well inside the button's half width of 100.
  Move({in.x + 20, in.y});
  Up({in.x + 20, in.y});
  EXPECT_EQ(play, 2);

  // Pressed elsewhere, released on the button: no click on the button.
  Down(out);
  Up(in);
  EXPECT_EQ(play, 2);
  // The backdrop was pressed and also covers the release point, but Play lies on top there, so the
  // release does not count as inside the backdrop.
  EXPECT_EQ(backdrop, 0);

  // A press on the child label belongs to the button.
  Tap(Centre("/Canvas/Play/Label"));
  EXPECT_EQ(play, 3);
}

TEST_F(EventsTest, NonInteractableButtonBlocksAndDoesNotClick) {
  Load(kButtons);
  int& shop = Counter("/Canvas/Shop");
  int& backdrop = Counter("/Canvas/Backdrop");
  Vector2 p = Centre("/Canvas/Shop");
  // A disabled button still counts as an element under the pointer, which is what keeps the tap
  // from falling through.
  EXPECT_TRUE(UI::IsPointerOverElement(p));
  Tap(p);
  EXPECT_EQ(shop, 0);
  EXPECT_EQ(backdrop, 0) << "the hit stops at the disabled button";
  auto* img = scene->Find("/Canvas/Shop")->GetComponent<Image>();
  // The button colours its image through the tint, so the disabled state can be read from there.
  EXPECT_EQ(img->tint(), scene->Find("/Canvas/Shop")->GetComponent<Button>()->colors.disabledColor);

  // Made interactable, it clicks; a click from code is ignored while it is not.
  auto* b = scene->Find("/Canvas/Shop")->GetComponent<Button>();
  b->Press();
  EXPECT_EQ(shop, 0);
  // Setting the field is enough: the next tap follows the new value with no reload.
  b->interactable = true;
  Tap(p);
  EXPECT_EQ(shop, 1);
}

TEST_F(EventsTest, TopmostElementWins) {
  // Canvas "Over" is created first but sorts above; inside "Under", the later sibling is on top.
  Load(R"([
    {"name": "Over", "components": [{"type": "Canvas", "sortingOrder": 5}],
     "children": [{"name": "Corner", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                                   "pivot": [0, 0], "sizeDelta": [100, 100]},
                   "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Under", "components": [{"type": "Canvas"}],
     "children": [
       {"name": "First", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                       "pivot": [0, 0], "sizeDelta": [400, 400]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "Second", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                        "pivot": [0, 0], "sizeDelta": [300, 300]},
        "components": [{"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "Decor", "transform": {"type": "RectTransform", "sizeDelta": [300, 300]},
                      "components": [{"type": "Image", "raycastTarget": false}]}]}
     ]}
  ])");
  int& corner = Counter("/Over/Corner");
  int& first = Counter("/Under/First");
  int& second = Counter("/Under/Second");
  // The counters are never reset between taps, so each row holds running totals. The second row
  // expects corner to be 1 because of the first tap, not because it was hit again.
  struct Case {
    Vector2 at;
    int corner, first, second;
  } cases[] = {
      {{50, 50}, 1, 0, 0},    // higher sorting order beats hierarchy
      {{200, 200}, 1, 0, 1},  // later sibling on top; its non-target child does not block
      {{350, 350}, 1, 1, 1},  // only the first covers this
  };
  for (const Case& c : cases) {
    Tap(c.at);
    EXPECT_EQ(corner, c.corner) << c.at.x;
    EXPECT_EQ(first, c.first) << c.at.x;
    EXPECT_EQ(second, c.second) << c.at.x;
  }
  // Lies outside all three buttons; a canvas alone does not count as an element.
  EXPECT_FALSE(UI::IsPointerOverElement({600, 1200}));
  // Sorting order changes take effect on the next press.
  scene->Find("/Under")->GetComponent<Canvas>()->sortingOrder = 9;
  // Now "Under" has order 9 against 5, so the point that first went to Corner goes to Second,
  // whose count rises from 1 to 2.
  Tap({50, 50});
  EXPECT_EQ(corner, 1);
  EXPECT_EQ(second, 2);
}

// A 400-high window on content 1200 high, which leaves 800 units to scroll. The content hangs from
// its top edge, so its anchored y is 0 at the top and grows as the list scrolls on. Item fills the
// first 100 units, while Far lies 700 down and starts outside the window.
constexpr const char* kScroll = R"({"name": "Canvas", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "List", "transform": {"type": "RectTransform", "sizeDelta": [400, 400]},
     "components": [{"type": "Image"}, {"type": "RectMask2D"},
                    {"type": "ScrollRect", "content": {"ref": "./Content"}, "horizontal": false}],
     "children": [
       {"name": "Content", "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                         "pivot": [0.5, 1], "sizeDelta": [0, 1200]},
        "children": [
          {"name": "Item", "transform": {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                         "pivot": [0.5, 1], "sizeDelta": [300, 100]},
           "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Far", "transform": {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                        "pivot": [0.5, 1], "anchoredPosition": [0, -700], "sizeDelta": [300, 100]},
           "components": [{"type": "Image"}, {"type": "Button"}]}
        ]}
     ]}
  ]})";

TEST_F(EventsTest, ScrollDragMovesContentAndCancelsTheClick) {
  // 1080 pixels for 750 canvas units give the scale of 1.44.
  UI::SetScreenSize(1080, 2340);  // drags are in canvas units, pixels scale by 1.44
  Load(kScroll);
  int& item = Counter("/Canvas/List/Content/Item");
  auto* scroll = scene->Find("/Canvas/List")->GetComponent<ScrollRect>();
  RectTransform* content = Rt("/Canvas/List/Content");
  // The normalized position runs downwards: 1 is the top of the list.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  // The far item is clipped by the viewport: a tap there hits the list, not the item.
  int& far = Counter("/Canvas/List/Content/Far");
  Vector2 farAt = Centre("/Canvas/List/Content/Far");
  // Screen y grows upwards and the rectangle's y is its lower edge, so this confirms that Far
  // really lies below the window.
  EXPECT_LT(farAt.y, Rt("/Canvas/List")->GetScreenRect().y);
  Tap(farAt);
  EXPECT_EQ(far, 0);

  // A small wobble under the threshold still clicks.
  Vector2 p = Centre("/Canvas/List/Content/Item");
  Down(p);
  // Five pixels on each axis must stay below the distance at which a press turns into a drag.
  Move({p.x + 5, p.y + 5});
  Up({p.x + 5, p.y + 5});
  EXPECT_EQ(item, 1);

  // Dragging up 200 canvas units scrolls the content up by that much, and does not click.
  Vector2 start = content->GetScreenRect().center();
  Down(p);
  // Ten steps of 28.8 pixels make 288, which is 200 canvas units at a scale of 1.44. The rectangle
  // on screen is checked in pixels and the anchored position in units.
  for (int i = 1; i <= 10; ++i) Move({p.x, p.y + 28.8f * i});
  EXPECT_NEAR(content->GetScreenRect().center().y - start.y, 288, 0.5f);
  EXPECT_NEAR(content->anchoredPosition.y, 200, 0.5f);
  Up({p.x, p.y + 288});
  // The pointer went down on Item and the count is still 1 from the wobble, so the drag took the
  // click away.
  EXPECT_EQ(item, 1);
  EXPECT_GT(scroll->velocity.y, 0) << "inertia carries on after the release";
  // Four seconds at 60 frames a second, time enough for the inertia to die out completely.
  Frames(240);
  EXPECT_EQ(scroll->velocity.y, 0);
  EXPECT_GT(content->anchoredPosition.y, 200);
  // Inertia may carry the content on, but not past its end: 1200 of content less 400 of window is
  // 800.
  EXPECT_LE(content->anchoredPosition.y, 800 + 0.5f);

  // Pulled past the top edge it follows less than the finger and springs back.
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01f);
  Vector2 q = Centre("/Canvas/List");
  Down(q);
  // The same 200 units, now downwards from the top edge, where there is nothing more to show.
  for (int i = 1; i <= 10; ++i) Move({q.x, q.y - 28.8f * i});
  float pulled = content->anchoredPosition.y;
  EXPECT_LT(pulled, 0);
  // Without resistance the content would have followed the pointer all the way to -200.
  EXPECT_GT(pulled, -200);
  Up({q.x, q.y - 288});
  // After the release the content returns by itself over the next frames; 90 of them are a second
  // and a half.
  Frames(90);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);
}

TEST_F(EventsTest, ButtonBindingCallsReflectedMethodWithItsArgument) {
  Load(R"([
    {"name": "Probe", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Go", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
       "components": [{"type": "Image"},
                      {"type": "Button", "onClick": [
                        {"target": {"ref": "/Probe", "component": "UiProbe"}, "method": "Record", "arg": "Levels"},
                        {"target": {"ref": "/Probe", "component": "UiProbe"}, "method": "Add", "arg": 3},
                        {"target": {"ref": "/Probe", "component": "UiProbe"}, "method": "Ping"}]}]},
      {"name": "Sound", "transform": {"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [100, 100]},
       "components": [{"type": "Image"},
                      {"type": "Toggle", "isOn": false, "onValueChanged": [
                        {"target": {"ref": "/Probe", "component": "UiProbe"}, "method": "Switch"}]}]}
    ]}
  ])");
  auto* probe = scene->Find("/Probe")->GetComponent<UiProbe>();
  Tap(Centre("/Canvas/Go"));
  // One tap runs the three bindings in the order in which the data lists them: with a text
  // argument, with a number, and with none.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Record:Levels", "Add:3", "Ping"}));
  // A toggle passes its new state to a bool method bound without an argument.
  probe->calls.clear();
  Tap(Centre("/Canvas/Sound"));
  Tap(Centre("/Canvas/Sound"));
  // The toggle starts off, so the first tap reports on and the second reports off.
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Switch:on", "Switch:off"}));

  // A method that is not reflected is a load error naming it.
  std::vector<std::string> errors;
  // The button finds its target, so only the unknown method name can be at fault, and loading must
  // fail here and not later at the first click.
  EXPECT_FALSE(LoadSceneText(*scene, R"({"name": "C2", "components": [{"type": "Canvas"}], "children": [
      {"name": "B", "transform": {"type": "RectTransform"}, "components": [{"type": "Button", "onClick": [
        {"target": {"ref": "/Probe", "component": "UiProbe"}, "method": "Launch"}]}]}]})",
                             "bad", &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("Launch"), std::string::npos) << errors[0];
}

TEST_F(EventsTest, PrefabCopiesKeepTheirOwnBindingsAndState) {
  // The binding's target is written as a path to the prefab's own root. Each copy has to end up
  // pointing at its own probe, not at the prefab's or at that of another copy.
  GameObject* prefab = LoadPrefabText("ui_test/popup", R"({"name": "Popup", "transform": {"type": "RectTransform", "sizeDelta": [300, 300]},
    "components": [{"type": "UiProbe"}],
    "children": [{"name": "Ok", "transform": {"type": "RectTransform", "sizeDelta": [100, 100]},
                  "components": [{"type": "Image"},
                                 {"type": "Button", "onClick": [{"target": {"ref": "/Popup", "component": "UiProbe"}, "method": "Ping"}]}]}]})");
  ASSERT_NE(prefab, nullptr);
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}]})");
  Transform* canvas = scene->Find("/Canvas")->transform;
  GameObject* a = scene->Instantiate(*prefab, canvas);
  GameObject* b = scene->Instantiate(*prefab, canvas);
  // Both copies carry the prefab's name, so this rename is what lets the path lookups below find
  // the first one.
  a->name = "A";
  // Both copies start in the middle of the canvas. At 300 wide and 200 to either side they no
  // longer overlap, so a press reaches just one of them.
  dynamic_cast<RectTransform*>(a->transform)->anchoredPosition = {-200, 0};
  dynamic_cast<RectTransform*>(b->transform)->anchoredPosition = {200, 0};
  Frames(1);
  Down(Centre("/Canvas/A/Ok"));  // hold A's button, then copy it mid-press
  GameObject* c = scene->Instantiate(*a, canvas);
  // A press belongs to the pointer and the button it went down on, so a copy made during the press
  // must start unpressed.
  EXPECT_FALSE(c->transform->Find("Ok")->gameObject->GetComponent<Button>()->isPressed());
  // The new copy takes A's position and comes after it, so it would lie on top and receive the
  // release in A's place.
  c->SetActive(false);
  Up(Centre("/Canvas/A/Ok"));
  // Exactly one call, on A alone: the copy made in mid-press has neither added a second call nor
  // taken A's away.
  EXPECT_EQ(a->GetComponent<UiProbe>()->calls.size(), 1u);
  EXPECT_TRUE(b->GetComponent<UiProbe>()->calls.empty());
  EXPECT_TRUE(prefab->GetComponent<UiProbe>()->calls.empty());
}

TEST_F(EventsTest, ToggleGroupKeepsOneOn) {
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "ToggleGroup"}], "children": [
    {"name": "A", "transform": {"type": "RectTransform", "anchoredPosition": [-200, 0]},
     "components": [{"type": "Image"}, {"type": "Toggle", "group": {"ref": "/Canvas"}, "graphic": {"ref": "./Check"}}],
     "children": [{"name": "Check", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "raycastTarget": false}]}]},
    {"name": "B", "transform": {"type": "RectTransform", "anchoredPosition": [200, 0]},
     "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "group": {"ref": "/Canvas"}}]}]})");
  auto* a = scene->Find("/Canvas/A")->GetComponent<Toggle>();
  auto* b = scene->Find("/Canvas/B")->GetComponent<Toggle>();
  auto* check = scene->Find("/Canvas/A/Check")->GetComponent<Image>();
  std::vector<bool> heard;
  a->onValueChanged.AddListener([&](bool v) { heard.push_back(v); });
  // A's data does not set isOn, so this also shows that a toggle is on by default.
  EXPECT_TRUE(check->enabled());
  Tap(Centre("/Canvas/B"));
  EXPECT_TRUE(b->isOn);
  // Nothing touched A itself: the group switched it off when B came on.
  EXPECT_FALSE(a->isOn);
  EXPECT_FALSE(check->enabled()) << "the check mark shows only while on";
  Tap(Centre("/Canvas/B"));  // the last one on cannot be switched off
  EXPECT_TRUE(b->isOn);
  Tap(Centre("/Canvas/A"));
  EXPECT_TRUE(a->isOn);
  EXPECT_FALSE(b->isOn);
  // A hears of its own two changes only. The second tap on B changed nothing, so it is not
  // reported.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(EventsTest, InputFieldTakesFocusAndFilteredText) {
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Field", "transform": {"type": "RectTransform", "sizeDelta": [400, 80]},
     "components": [{"type": "Image"},
                    {"type": "InputField", "contentType": "IntegerNumber", "characterLimit": 4,
                     "textComponent": {"ref": "./Value"}, "placeholder": {"ref": "./Hint"}}],
     "children": [{"name": "Value", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
                  {"name": "Hint", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "Age"}]}]},
    {"name": "Elsewhere", "transform": {"type": "RectTransform", "anchoredPosition": [0, 400]},
     "components": [{"type": "Image"}]}]})");
  auto* field = scene->Find("/Canvas/Field")->GetComponent<InputField>();
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
  UI::SendTextInput("12");
  EXPECT_EQ(field->text, "") << "no focus, no text";
  Tap(Centre("/Canvas/Field"));
  EXPECT_TRUE(field->isFocused());
  // The "a" is dropped, and "-42" is left.
  UI::SendTextInput("-4a2");  // a sign only first, no letters
  // The sign is dropped because it would not come first, the first 9 makes "-429", and the second
  // 9 is beyond the limit of four.
  UI::SendTextInput("-99");   // limited to four characters
  EXPECT_EQ(field->text, "-429");
  // With no text and 8 as the second argument, the last character is removed.
  UI::SendTextInput("", 8);
  EXPECT_EQ(field->text, "-42");
  Frames(1);
  // The hint is hidden while the field holds text.
  EXPECT_FALSE(scene->Find("/Canvas/Field/Hint")->GetComponent<Text>()->enabled());
  Tap(Centre("/Canvas/Elsewhere"));  // pressing anything else ends the edit
  EXPECT_FALSE(field->isFocused());
  // The listener runs once, with the final text, and not for each character typed.
  EXPECT_EQ(ended, (std::vector<std::string>{"-42"}));
  // The field copies its text into the linked Text component, which is what the player sees.
  EXPECT_EQ(scene->Find("/Canvas/Field/Value")->GetComponent<Text>()->text, "-42");
}

}  // namespace
}  // namespace zorbly::testing
