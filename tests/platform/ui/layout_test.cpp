// Anchored layout on real phone and tablet screens, canvas scaling, and row layout.
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"
#include "ui_test_support.h"

namespace zorbly::testing {
namespace {

constexpr const char* kPage = R"([
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Panel", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                     "sizeDelta": [0, 0]},
      "children": [
        {"name": "Inset", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                        "sizeDelta": [-40, -60], "anchoredPosition": [0, 10]}}
      ]},
     {"name": "Close", "transform": {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                     "pivot": [1, 1], "anchoredPosition": [-20, -30], "sizeDelta": [100, 80]}},
     {"name": "Logo", "transform": {"type": "RectTransform", "sizeDelta": [300, 120]}}
   ]}
])";

void ExpectRect(const Rect& got, const Rect& want, const char* what) {
  const float tol = 0.01f;
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.width, want.width, tol) << what;
  EXPECT_NEAR(got.height, want.height, tol) << what;
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchoredElementsKeepPlaceAndSizeOnPhoneAndTablet) {
  struct Case {
    int w, h;
    float scale;  // the whole 750 x 1334 reference always fits
  } cases[] = {{1080, 2340, 1080.f / 750}, {1536, 2048, 2048.f / 1334}, {750, 1334, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SetUp();
    UI::SetScreenSize(c.w, c.h);
    Load(kPage);
    auto* canvas = scene->Find("/Canvas")->GetComponent<Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    const float W = static_cast<float>(c.w), H = static_cast<float>(c.h), s = c.scale;
    ExpectRect(Rt("/Canvas")->GetScreenRect(), {0, 0, W, H}, "canvas");
    ExpectRect(Rt("/Canvas/Panel")->GetScreenRect(), {0, 0, W, H}, "full-stretch panel");
    ExpectRect(Rt("/Canvas/Panel/Inset")->GetScreenRect(), {20 * s, 30 * s + 10 * s, W - 40 * s, H - 60 * s},
               "inset panel");
    ExpectRect(Rt("/Canvas/Close")->GetScreenRect(), {W - 120 * s, H - 110 * s, 100 * s, 80 * s},
               "corner button");
    ExpectRect(Rt("/Canvas/Logo")->GetScreenRect(), {W / 2 - 150 * s, H / 2 - 60 * s, 300 * s, 120 * s}, "centred");
    // The rect in canvas units follows the screen's shape, not the reference's.
    Rect panel = Rt("/Canvas/Panel")->rect();
    EXPECT_NEAR(panel.width, W / s, 0.01f);
    EXPECT_NEAR(panel.height, H / s, 0.01f);
  }
}

TEST_F(LayoutTest, ScreenMatchModes) {
  Vector2 ref{750, 1334};
  // Tall phone: width decides when expanding; height when shrinking.
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1080, 2340}, ref, ScreenMatchMode::Expand, 0), 1.44f, 1e-4f);
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1080, 2340}, ref, ScreenMatchMode::Shrink, 0), 2340.f / 1334, 1e-4f);
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1080, 2340}, ref, ScreenMatchMode::MatchWidthOrHeight, 0), 1.44f, 1e-4f);
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1080, 2340}, ref, ScreenMatchMode::MatchWidthOrHeight, 1), 2340.f / 1334,
              1e-4f);
  float half = Canvas::ComputeScaleFactor({1080, 2340}, ref, ScreenMatchMode::MatchWidthOrHeight, 0.5f);
  EXPECT_NEAR(half, std::sqrt(1.44f * 2340.f / 1334), 1e-4f);
  // A screen of no size (no display yet) does not divide by zero.
  EXPECT_EQ(Canvas::ComputeScaleFactor({0, 0}, ref, ScreenMatchMode::Expand, 0), 1.f);
}

TEST_F(LayoutTest, MovingLocalPositionMovesTheElementAndFollowsResize) {
  UI::SetScreenSize(1080, 2340);
  Load(kPage);
  RectTransform* logo = Rt("/Canvas/Logo");
  Rect before = logo->GetScreenRect();
  // What an animation of position does: writes localPosition.
  logo->SetLocalPosition(logo->localPosition() + Vector3{50, 0, 0});
  Frames(1);
  EXPECT_NEAR(logo->anchoredPosition.x, 50, 1e-3f);
  EXPECT_NEAR(logo->GetScreenRect().x, before.x + 50 * 1.44f, 0.01f);
  // SetPosition (world = screen pixels) is carried into the layout as well.
  logo->SetPosition({540, 1170, 0});
  Frames(1);
  EXPECT_NEAR(logo->GetScreenRect().center().x, 540, 0.01f);
  EXPECT_NEAR(logo->anchoredPosition.x, 0, 1e-3f);
  // The anchored offset survives a screen change; the pixels follow the new scale.
  logo->anchoredPosition = {100, 0};
  UI::SetScreenSize(1536, 2048);
  Frames(1);
  float s = 2048.f / 1334;
  EXPECT_NEAR(logo->GetScreenRect().center().x, 768 + 100 * s, 0.01f);
  EXPECT_NEAR(logo->GetScreenRect().width, 300 * s, 0.01f);
}

TEST_F(LayoutTest, RectTransformDataErrorsAreReported) {
  std::vector<std::string> errors;
  EXPECT_FALSE(LoadSceneText(*scene,
                             R"({"name": "Canvas", "transform": {"type": "RectTransform", "anchorMin": "left"}})",
                             "bad", &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("anchorMin"), std::string::npos) << errors[0];
}

TEST_F(LayoutTest, HorizontalLayoutGroupPlacesActiveChildren) {
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Row", "transform": {"type": "RectTransform", "sizeDelta": [600, 200]},
     "components": [{"type": "HorizontalLayoutGroup", "spacing": 10,
                     "padding": {"left": 20, "right": 20, "top": 30, "bottom": 10}}],
     "children": [
       {"name": "A", "transform": {"type": "RectTransform", "sizeDelta": [100, 50]}},
       {"name": "Hidden", "active": false, "transform": {"type": "RectTransform"}},
       {"name": "B", "transform": {"type": "RectTransform", "sizeDelta": [100, 50]}},
       {"name": "C", "transform": {"type": "RectTransform", "sizeDelta": [100, 50]}}
     ]}]})");
  // Row's rect in canvas units: x -300..300, y -100..100 around the centre (375, 667).
  auto left = [&](const char* n) { return Rt(std::string("/Canvas/Row/") + n)->GetScreenRect(); };
  // Sizes kept; the spare 560 - 320 is shared between the three slots (80 each); upper-left.
  EXPECT_NEAR(left("A").x, 75 + 20, 0.01f);
  EXPECT_NEAR(left("B").x, 75 + 20 + 180 + 10, 0.01f);
  EXPECT_NEAR(left("C").x, 75 + 20 + 2 * 190, 0.01f);
  EXPECT_NEAR(left("A").yMax(), 667 + 100 - 30, 0.01f);
  EXPECT_NEAR(left("C").width, 100, 0.01f);

  auto* g = scene->Find("/Canvas/Row")->GetComponent<HorizontalLayoutGroup>();
  g->childControlWidth = g->childControlHeight = true;  // fill: (560 - 20) / 3 each, full height
  g->childAlignment = TextAnchor::MiddleCenter;
  Frames(1);
  EXPECT_NEAR(left("A").width, 180, 0.01f);
  EXPECT_NEAR(left("B").x, 75 + 20 + 190, 0.01f);
  EXPECT_NEAR(left("B").height, 160, 0.01f);
  EXPECT_NEAR(left("B").y, 667 - 100 + 10, 0.01f);

  g->childControlWidth = g->childControlHeight = false;
  g->childForceExpandWidth = false;  // the row of 320 sits in the middle of 560
  for (const char* n : {"A", "B", "C"}) Rt(std::string("/Canvas/Row/") + n)->sizeDelta = {100, 50};
  Frames(1);
  EXPECT_NEAR(left("A").x, 75 + 20 + 120, 0.01f);
  EXPECT_NEAR(left("C").xMax(), 75 + 20 + 120 + 320, 0.01f);
  EXPECT_NEAR(left("A").center().y, 667 - 10, 0.01f);  // middle of the padded height

  // A child switched on joins the row at once.
  scene->Find("/Canvas/Row/Hidden")->SetActive(true);
  Frames(1);
  EXPECT_NEAR(left("A").x, 75 + 20 + (560 - 430) / 2.f, 0.01f);
}

}  // namespace
}  // namespace zorbly::testing
