// Scene data: reflected fields, references, prefabs and the errors that name file and path.
#include "platform/io/LogCapture.h"
#include "platform/scene/AnimationCurve.h"
#include "platform/scene/SceneLoader.h"
#include "test_support.h"

namespace zorbly {
namespace {

// Busy is set to 5, so Angry follows as 6 and nothing lies between Calm (0) and Busy. The gap
// keeps a name's position in the list apart from its value, and the tests below depend on it:
// "Angry" must read as 6, the number 5 as Busy, and 99 must be refused.
ZORBLY_ENUM(Mood, Calm, Busy = 5, Angry)

struct Waypoint {
  std::string label;
  Vector2 at;
  Ref<GameObject> marker;
  // The list type is a template parameter, so a plain struct can describe its members without
  // naming a particular list class. Widget's route is a vector of these, which makes the loader go
  // through an array, then an object, then a reference inside it.
  template <class L>
  static void Reflect(L& f) {
    f.Add("label", &Waypoint::label);
    f.Add("at", &Waypoint::at);
    f.Add("marker", &Waypoint::marker);
  }
};

class Widget : public Component {
 public:
  int count = 1;
  float speed = 0.5f;
  bool on = false;
  std::string title;
  Mood mood = Mood::Calm;
  Vector3 offset;
  Color tint;
  std::vector<int> numbers;
  std::vector<Waypoint> route;
  Ref<GameObject> target;
  Ref<Widget> peer;
  Ref<GameObject> spawn;  // a prefab original
  // These three narrow or wide integer types exist for their limits: 0 to 4294967295 for limit, 0
  // to 255 for small, and the whole 64-bit range for big.
  unsigned limit = 0;
  unsigned char small = 0;
  long long big = 0;
  AnimationCurve curve;
  // -1 means Press has not run; the click test expects its bound argument, 4, here.
  int pressed = -1;
  bool awakeSawTarget = false;
  void Awake() override { awakeSawTarget = static_cast<bool>(target) || !target; }
  void Press(int v) { pressed = v; }
};

// Registration runs as the initializer of a namespace-scope constant, so scene text can use the
// type name "Widget" before any test body starts. A field missing from this list would be an
// unknown field to the loader, even though the class has the member.
const bool kRegistered = RegisterComponent<Widget>("Widget", [](FieldList<Widget>& f) {
  f.Add("count", &Widget::count);
  f.Add("speed", &Widget::speed);
  f.Add("on", &Widget::on);
  f.Add("title", &Widget::title);
  f.Add("mood", &Widget::mood);
  f.Add("offset", &Widget::offset);
  f.Add("tint", &Widget::tint);
  f.Add("numbers", &Widget::numbers);
  f.Add("route", &Widget::route);
  f.Add("target", &Widget::target);
  f.Add("peer", &Widget::peer);
  f.Add("spawn", &Widget::spawn);
  f.Add("limit", &Widget::limit);
  f.Add("small", &Widget::small);
  f.Add("big", &Widget::big);
  f.Add("curve", &Widget::curve);
  // Methods are registered by name as well, because a click binding holds the text "Press" and has
  // to be matched to a member function at load time.
  f.Method("Press", &Widget::Press);
});

// The smallest component that owns an ActionEvent, so that bindings can be loaded and invoked
// without a real button.
struct Clicker : Component {
  ActionEvent onClick;
};
const bool kClicker = RegisterComponent<Clicker>("Clicker", [](FieldList<Clicker>& f) { f.Add("onClick", &Clicker::onClick); });

class LoaderTest : public testing::SceneTest {
 protected:
  // The prefab cache is reached without going through a scene, so a prefab loaded by one test
  // could be found by the next. It is emptied on both sides of each test, and in TearDown before
  // the base fixture goes, the reverse of the order here.
  void SetUp() override {
    SceneTest::SetUp();
    ClearPrefabCache();
  }
  void TearDown() override {
    ClearPrefabCache();
    SceneTest::TearDown();
  }
};

TEST_F(LoaderTest, ReadsEveryKindOfFieldAndResolvesReferencesAfterLoad) {
  // A comes first but refers to /B and /B/Child, which do not exist until the rest of the text has
  // been read, so references can only be resolved once all objects are built. A path starting with
  // a slash begins at the scene root, "." is the object that holds the component, and "component"
  // picks a component on the object found.
  const char* text = R"([
    {"name": "A", "tag": "obstacle", "transform": {"position": [1, 2, 3], "rotation": 45, "scale": [2, 2, 1]},
     "components": [{"type": "Widget", "count": 7, "speed": 2.5, "on": true, "title": "hi", "mood": "Angry",
       "offset": [1, 2], "tint": "#FF000080", "numbers": [3, 1, 2],
       "route": [{"label": "start", "at": [0, 1], "marker": {"ref": "/B/Child"}}],
       "target": {"ref": "/B"}, "peer": {"ref": "/B", "component": "Widget"}}],
     "children": [{"name": "Inner", "active": false}]},
    {"name": "B", "components": [{"type": "Widget", "target": {"ref": "."}}],
     "children": [{"name": "Child"}]}
  ])";
  ASSERT_TRUE(LoadSceneText(*scene, text, "fixture.json"));
  GameObject* a = scene->Find("/A");
  ASSERT_NE(a, nullptr);
  auto* w = a->GetComponent<Widget>();
  EXPECT_EQ(a->tag, "obstacle");
  EXPECT_EQ(a->transform->localPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(w->count, 7);
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_TRUE(w->on);
  EXPECT_EQ(w->title, "hi");
  EXPECT_EQ(w->mood, Mood::Angry);
  // Calm is 0 and Busy is 5, so the next enumerator is 6; an index into the names would have given
  // 2.
  EXPECT_EQ(static_cast<int>(w->mood), 6);
  EXPECT_EQ(ToString(Mood::Busy), "Busy");
  // Two numbers are enough for a Vector3; z stays at 0.
  EXPECT_EQ(w->offset, (Vector3{1, 2, 0}));
  // The last two hex digits of "#FF000080" are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(w->tint.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(w->numbers, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(w->route.size(), 1u);
  EXPECT_EQ(w->route[0].marker.get(), scene->Find("/B/Child"));
  EXPECT_EQ(w->target.get(), scene->Find("/B"));
  EXPECT_EQ(w->peer.get(), scene->Find("/B")->GetComponent<Widget>());
  EXPECT_EQ(scene->Find("/B")->GetComponent<Widget>()->target.get(), scene->Find("/B"));
  EXPECT_FALSE(scene->Find("/A/Inner")->activeSelf());
  EXPECT_TRUE(w->awoken());
}

TEST_F(LoaderTest, ErrorsNameTheFileAndTheJsonPathAndKeepNothing) {
  // The expected text starts with the file name given to the loader and then the path to the
  // faulty value. A single root object adds no index to the path, so it starts at /components or
  // /children.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"name": "X", "components": [{"type": "NoSuchThing"}]})", "bad.json: /components/0: unknown component type \"NoSuchThing\""},
      {R"({"name": "X", "components": [{"type": "Widget", "cuont": 3}]})", "bad.json: /components/0/cuont: unknown field of Widget"},
      {R"({"name": "X", "components": [{"type": "Widget", "target": {"ref": "/Nowhere"}}]})", "bad.json: /components/0/target: unresolved reference \"/Nowhere\""},
      {R"({"name": "X", "components": [{"type": "Widget", "mood": "Sleepy"}]})", "bad.json: /components/0/mood: unknown value \"Sleepy\""},
      {R"({"name": "X", "components": [{"type": "Widget", "count": 1.5}]})", "bad.json: /components/0/count: expected an integer"},
      {R"({"name": "X", "children": [{"name": "Y", "components": [{"type": "Widget", "numbers": [1, "two"]}]}]})", "bad.json: /children/0/components/0/numbers/1: expected a number"},
      {R"({"name": "X", "colour": 3})", "bad.json: /colour: unknown member of an object"},
      {R"({"name": "X", "components": [{"type": "Widget", "peer": {"ref": "./C"}}], "children": [{"name": "C"}]})", "bad.json: /components/0/peer: \"./C\" has no matching component"},
      {R"({"name": "X", )", "bad.json: not valid JSON"},
  };
  // Capture and error list are new for each case, so a message from an earlier one cannot satisfy
  // a later check.
  for (auto& c : cases) {
    LogCapture capture;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadSceneText(*scene, c.text, "bad.json", &errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    // rfind with position 0 can only match at the very start, which makes this a "starts with"
    // test: the message may go on after the expected part.
    EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << "got: " << errors[0];
    EXPECT_TRUE(capture.Contains(c.expected)) << c.expected;
    // X itself is well formed in several cases and only a child, a field or a reference is wrong,
    // yet the whole load must leave nothing behind.
    EXPECT_EQ(scene->Find("/X"), nullptr) << c.text;
  }
}

// Numbers that do not fit their field are refused with the file and path, never converted
// (3000000000 into an int, -1 into an unsigned and 1e72 into a float are undefined in C++).
TEST_F(LoaderTest, NumbersOutOfRangeForTheirFieldAreRefused) {
  struct Case {
    const char* member;  // inside the Widget component, or the object for "layer"
    const char* expected;
  } refused[] = {
      {R"("count": 3000000000)", "/components/0/count: number 3000000000 is out of range for this field (-2147483648 to 2147483647)"},
      {R"("count": -2147483649)", "/components/0/count: number -2147483649 is out of range"},
      {R"("count": 1e72)", "/components/0/count: number 1e+72 is out of range"},
      {R"("count": 18446744073709551615)", "/components/0/count: number 18446744073709551615 is out of range"},
      {R"("limit": -1)", "/components/0/limit: number -1 is out of range for this field (0 to 4294967295)"},
      {R"("small": 256)", "/components/0/small: number 256 is out of range for this field (0 to 255)"},
      {R"("big": 1e19)", "/components/0/big: number 1e+19 is out of range"},
      {R"("speed": 1e72)", "/components/0/speed: number 1e+72 is out of range"},
      {R"("speed": -3.5e38)", "/components/0/speed: number -3.5e+38 is out of range"},
      {R"("mood": 99)", "/components/0/mood: 99 is not a value of this enumeration"},
      {R"("mood": 1e72)", "/components/0/mood: number 1e+72 is out of range"},
      {R"("mood": 2.5)", "/components/0/mood: expected an integer"},
      {R"("offset": [1, 1e72])", "/components/0/offset/1: number 1e+72 is out of range"},
      {R"("tint": [1, 1, 1e40])", "/components/0/tint/2: number 1e+40 is out of range"},
      {R"("numbers": [1, 3000000000])", "/components/0/numbers/1: number 3000000000 is out of range"},
      {R"("curve": [[0, 0], [1e72, 1]])", "/components/0/curve/1: number 1e+72 is out of range"},
      {R"("curve": [{"t": 0, "v": 1e72}])", "/components/0/curve/0: a key's number is out of range"},
  };
  for (const Case& c : refused) {
    // The member is spliced into a Widget, giving for example {"name": "X", "components":
    // [{"type": "Widget", "count": 3000000000}]}, so the expected paths start at /components/0.
    std::string text = std::string(R"({"name": "X", "components": [{"type": "Widget", )") + c.member + "}]}";
    LogCapture capture;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadSceneText(*scene, text, "range.json", &errors)) << c.member;
    ASSERT_FALSE(errors.empty()) << c.member;
    EXPECT_EQ(errors[0].rfind(std::string("range.json: ") + c.expected, 0), 0u) << "got: " << errors[0];
    EXPECT_EQ(scene->Find("/X"), nullptr) << c.member;
  }
  {
    LogCapture capture;
    std::vector<std::string> errors;
    // The layer belongs to the object and not to a component, so it cannot go through the loop
    // above and its path is just /layer.
    EXPECT_FALSE(LoadSceneText(*scene, R"({"name": "X", "layer": 1e72})", "range.json", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("range.json: /layer: number 1e+72 is out of range", 0), 0u) << errors[0];
    // The list is reused, and errors[0] below must come from the next load.
    errors.clear();
    // With an array at the root the path begins with an index, so Btn is /1. Press takes an int,
    // so 3000000000 is above its limit of 2147483647 and is refused while loading, not when the
    // click happens.
    EXPECT_FALSE(LoadSceneText(*scene, R"([{"name": "Page", "components": [{"type": "Widget"}]},
      {"name": "Btn", "components": [{"type": "Clicker", "onClick": [{"target": {"ref": "/Page", "component": "Widget"},
       "method": "Press", "arg": 3000000000}]}]}])", "range.json", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("range.json: /1/components/0/onClick/0/target: arg: number 3000000000 is out of range", 0), 0u)
        << errors[0];
  }

  // The extremes themselves fit, and whole numbers written with a fraction part are integers.
  ASSERT_TRUE(LoadSceneText(*scene, R"([{"name": "Lo", "layer": -2147483648, "components": [{"type": "Widget",
      "count": -2147483648, "limit": 0, "small": 255, "big": -9223372036854775808, "speed": 3.4e38, "mood": 5}]},
    {"name": "Hi", "components": [{"type": "Widget", "count": 2147483647, "limit": 4294967295, "big": 9223372036854775807,
      "small": 7.0}]}])", "fits.json"));
  auto* lo = scene->Find("/Lo")->GetComponent<Widget>();
  auto* hi = scene->Find("/Hi")->GetComponent<Widget>();
  EXPECT_EQ(scene->Find("/Lo")->layer, std::numeric_limits<int>::min());
  EXPECT_EQ(lo->count, std::numeric_limits<int>::min());
  EXPECT_EQ(lo->small, 255);
  EXPECT_EQ(lo->big, std::numeric_limits<long long>::min());
  // 3.4e38 lies just under the largest float, about 3.4028e38, while -3.5e38 above is already past
  // the limit on the negative side.
  EXPECT_FLOAT_EQ(lo->speed, 3.4e38f);
  // An enumeration can be given by number too, provided an enumerator has that value: 5 is Busy.
  EXPECT_EQ(lo->mood, Mood::Busy);
  EXPECT_EQ(hi->count, std::numeric_limits<int>::max());
  EXPECT_EQ(hi->limit, 4294967295u);
  EXPECT_EQ(hi->big, std::numeric_limits<long long>::max());
  // 7.0 has a zero fraction and so counts as an integer, unlike 1.5 for count, which is refused.
  EXPECT_EQ(hi->small, 7);
}

// Arguments that reach a method at run time from elsewhere (animation events) are clamped to
// the parameter's range rather than converted out of it.
TEST(MethodArgTest, ConversionsClampToTheParameter) {
  EXPECT_EQ(MethodArgToInteger(MethodArg(1e72), -2147483648LL, 2147483647LL), 2147483647LL);
  EXPECT_EQ(MethodArgToInteger(MethodArg(-1e300), -5, 5), -5);
  // NaN is on neither side of the range, so there is no limit to clamp to and the result is 0.
  EXPECT_EQ(MethodArgToInteger(MethodArg(std::nan("")), -5, 5), 0);
  // The fraction is cut off, not rounded: 3.9 becomes 3.
  EXPECT_EQ(MethodArgToInteger(MethodArg(3.9), -5, 5), 3);
  // Integer arguments are clamped as well as floating ones, so 9 becomes the upper limit 5.
  EXPECT_EQ(MethodArgToInteger(MethodArg(9LL), -5, 5), 5);
  // Text is not parsed as a number; it gives 0.
  EXPECT_EQ(MethodArgToInteger(MethodArg(std::string("x")), -5, 5), 0);
  EXPECT_DOUBLE_EQ(MethodArgToNumber(MethodArg(1e72), 3.4e38), 3.4e38);
  EXPECT_DOUBLE_EQ(MethodArgToNumber(MethodArg(-7LL), 3.4e38), -7);
}

TEST_F(LoaderTest, PrefabCopiesRemapInnerReferencesAndApplyOverrides) {
  // The inner references use both forms, a path from the prefab's own root (/Basket/Rim) and one
  // relative to the object (./Rim), and Rim points back up at its parent. A copy has to redirect
  // all of them.
  const char* prefab = R"({"name": "Basket", "components": [{"type": "Widget", "count": 2, "target": {"ref": "/Basket/Rim"},
      "route": [{"label": "r", "marker": {"ref": "./Rim"}}]}],
    "children": [{"name": "Rim", "tag": "Rim", "components": [{"type": "Widget", "peer": {"ref": "/Basket", "component": "Widget"}}]}]})";
  // The name given here is the key under which the scene text below finds the prefab, so this call
  // must come before LoadSceneText.
  GameObject* original = LoadPrefabText("prefabs/basket", prefab);
  ASSERT_NE(original, nullptr);
  EXPECT_FALSE(original->GetComponent<Widget>()->awoken());  // originals never wake
  // Placed gets a new root name, so /Basket/Rim is not a path in the scene and the reference can
  // only work if it is remapped to the copy. Overrides pick components by type and children by
  // name; what they leave out, such as target and route, keeps the prefab's value.
  const char* text = R"([
    {"name": "Holder", "components": [{"type": "Widget", "spawn": {"prefab": "prefabs/basket"}}]},
    {"prefab": "prefabs/basket", "name": "Placed", "transform": {"position": [0, -5]},
     "overrides": {"components": {"Widget": {"count": 9}}, "children": {"Rim": {"tag": "Wall", "active": false}}}}
  ])";
  ASSERT_TRUE(LoadSceneText(*scene, text, "scene.json"));
  GameObject* placed = scene->Find("/Placed");
  ASSERT_NE(placed, nullptr);
  auto* w = placed->GetComponent<Widget>();
  EXPECT_EQ(w->count, 9);
  EXPECT_EQ(placed->transform->localPosition().y, -5);
  GameObject* rim = scene->Find("/Placed/Rim");
  EXPECT_EQ(rim->tag, "Wall");
  EXPECT_FALSE(rim->activeSelf());
  EXPECT_EQ(w->target.get(), rim);  // points into the copy, not the original
  EXPECT_EQ(w->route[0].marker.get(), rim);
  EXPECT_EQ(rim->GetComponent<Widget>()->peer.get(), w);
  EXPECT_TRUE(w->awoken());
  EXPECT_FALSE(rim->GetComponent<Widget>()->awoken());  // inactive: not awake yet

  // Instantiating from a field that names the prefab gives a fresh, awake copy.
  auto* holder = scene->Find("/Holder")->GetComponent<Widget>();
  // The field holds the original itself and not a copy, which is what lets it serve as the source
  // for Instantiate.
  ASSERT_EQ(holder->spawn.get(), original);
  GameObject* copy = Instantiate(*holder->spawn, scene->Find("/Holder")->transform);
  // The count is 2, not 9: the overrides of Placed changed that copy only and left the original as
  // it was.
  EXPECT_EQ(copy->GetComponent<Widget>()->count, 2);
  EXPECT_EQ(copy->GetComponent<Widget>()->target.get(), copy->transform->Find("Rim")->gameObject);
  EXPECT_EQ(copy->transform->parent(), scene->Find("/Holder")->transform);
  // Rim is active in this copy, since only Placed switched its own Rim off, so its Widget has
  // woken.
  EXPECT_TRUE(copy->transform->Find("Rim")->gameObject->GetComponent<Widget>()->awoken());
}

TEST_F(LoaderTest, ClickBindingsCallReflectedMethodsWithTheirArgument) {
  const char* text = R"([
    {"name": "Page", "components": [{"type": "Widget"}]},
    {"name": "Btn", "components": [{"type": "Clicker", "onClick": [{"target": {"ref": "/Page", "component": "Widget"}, "method": "Press", "arg": 4}]}]}
  ])";
  ASSERT_TRUE(LoadSceneText(*scene, text, "ui.json"));
  // Invoke passes the stored argument on, so this amounts to calling Press(4) on the Widget of
  // /Page.
  scene->Find("/Btn")->GetComponent<Clicker>()->onClick.Invoke();
  EXPECT_EQ(scene->Find("/Page")->GetComponent<Widget>()->pressed, 4);

  std::vector<std::string> errors;
  LogCapture capture;
  // This text has no /Page of its own, but the one from the first load is still in the scene. The
  // error must therefore quote the misspelt method name and not only give the place of the
  // binding.
  EXPECT_FALSE(LoadSceneText(*scene, R"({"name": "Bad", "components": [{"type": "Clicker", "onClick": [{"target": {"ref": "/Page", "component": "Widget"}, "method": "Prss"}]}]})", "ui2.json", &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("ui2.json: /components/0/onClick/0/target"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Prss"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace zorbly

#include "platform/scene/AnimationCurve.h"

namespace zorbly {
namespace {

// Linear takes a start time and value, then an end time and value: from (0, 0) to (1, 2), a
// quarter of the way gives 0.5. Times before the first key or after the last return that key's
// value, so -1 gives 0 and 3 gives 2.
TEST(AnimationCurveTest, EvaluatesThroughKeysAndClampsOutside) {
  AnimationCurve lin = AnimationCurve::Linear(0, 0, 1, 2);
  EXPECT_FLOAT_EQ(lin.Evaluate(0.25f), 0.5f);
  EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(lin.Evaluate(3), 2);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // The ease is symmetric about its middle, so it meets the straight line at 0.5; the check at 0.1
  // is what tells the two apart.
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
  AnimationCurve three({{0, 0}, {1, 5}, {2, 0}});
  // Smoothing may change the slopes between the keys but not the keys themselves, so times 1 and 2
  // still give exactly 5 and 0.
  three.SmoothTangents();
  EXPECT_FLOAT_EQ(three.Evaluate(1), 5);
  EXPECT_FLOAT_EQ(three.Evaluate(2), 0);
}

}  // namespace
}  // namespace zorbly
