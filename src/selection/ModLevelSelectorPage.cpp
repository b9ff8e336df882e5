/*
 * Builds the grid of level selectors for the mode that the game manager holds in currentPageLevel.
 * Show picks that mode up at each opening and calls Init only when it differs from the one
 * displayed last. Init clears the old selectors, copies the template once per level, has Place
 * position the copy and links each selector to the one after it. Without a chosen mode the page
 * gives way to the main page.
 */
#include "selection/ModLevelSelectorPage.h"

#include <algorithm>
#include <cstdio>

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "selection/LevelSelectorMode.h"

namespace zorbly {

namespace {
// The list stays as it is while the player comes back to the same mode.
bool SameMode(const LevelParameters& a, const LevelParameters& b) {
  // Progress is not compared, so a change in unlocked or finished levels alone does not rebuild
  // the list.
  return a.playerType == b.playerType && a.world == b.world && a.levels == b.levels;
}
}  // namespace

void ModLevelSelectorPage::Show() {
  AbstractMenuPage::Show();
  if (RectTransform* list = levelsContainer.get()) list->anchoredPosition.y = 0;
  GameManager* gm = GameManager::Instance();
  std::shared_ptr<LevelParameters> wanted = gm ? gm->currentPageLevel : nullptr;
  if (!wanted) {
    if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::MainPage);
    return;
  }
  if (GameObject* c = container.get()) c->SetActive(true);
  if (Text* t = uiModeName.get()) {
    const size_t i = static_cast<size_t>(wanted->playerType);
    // Modes beyond the configured names show the enum value's own text.
    t->text = i < modeNames.size() ? modeNames[i] : ToString(wanted->playerType);
  }
  if (!currentLevel || !SameMode(*currentLevel, *wanted)) {
    currentLevel = wanted;
    Init(wanted->levels, wanted->levelInfo, wanted->playerVisual, wanted->playerType, wanted->world);
  }
}

void ModLevelSelectorPage::Init(const std::vector<std::string>& levels, const LevelInformation& info,
                                PlayerVisuals playerVisual, PlayerType playerType, World world) {
  Clear();
  LevelSelectorMode* templ = uiLevelPrefab.get();
  RectTransform* list = levelsContainer.get();
  if (!templ || !list) {
    Log::Error("ModLevelSelectorPage: no selector template or no list to put the levels in");
    return;
  }
  LevelSelectorMode* previous = nullptr;
  int id = 1;
  for (const std::string& name : levels) {
    GameObject* copy = Instantiate(*templ->gameObject, list, false);
    LevelSelectorMode* selector = copy ? copy->GetComponent<LevelSelectorMode>() : nullptr;
    if (!selector) break;
    char objectName[16];
    std::snprintf(objectName, sizeof objectName, "Level%02d", id);
    copy->name = objectName;
    Place(dynamic_cast<RectTransform*>(copy->transform), id - 1);
    const bool done = std::find(info.finishedLevels.begin(), info.finishedLevels.end(), id) != info.finishedLevels.end();
    // Ids count from 1: with an unlocked level of 4, selectors 1 to 4 are open and those from 5 on
    // are locked.
    selector->Init(info.currentUnlockedLevel < id, done, id, name, playerVisual, playerType, world, info.topToBottom);
    if (const size_t t = static_cast<size_t>(playerType); t < modeColors.size())
      if (Image* face = selector->uiUnlockedGO ? selector->uiUnlockedGO->GetComponent<Image>() : nullptr)
        face->color = modeColors[t];
    // A selector's successor exists only one pass later, hence the link is made from the previous
    // one.
    if (previous) previous->SetLockLevel(selector);
    previous = selector;
    instantiatedObject.emplace_back(selector);
    ++id;
  }
  // Tall enough for every row, so the list scrolls to its last one.
  const int cols = std::max(1, columns);
  // Rounds up to whole rows. Ten levels in 3 columns take 4 rows, and with the default sizes the
  // height is 80 + 760 + 120 = 960.
  const int rows = (static_cast<int>(levels.size()) + cols - 1) / cols;
  list->sizeDelta.y = 2 * listPadding + rows * cellSize.y + std::max(0, rows - 1) * cellSpacing.y;
}

// With the default grid a row is 650 wide. Index 4 falls in column 1, row 1, so its top left
// corner sits at x = -325 + 230 = -95 and y = -40 - 230 = -270, y being negative downwards.
void ModLevelSelectorPage::Place(RectTransform* r, int index) const {
  if (!r) return;
  // A configured column count below 1 is treated as one, which keeps the division and remainder
  // below valid.
  const int cols = std::max(1, columns);
  const float rowWidth = cols * cellSize.x + (cols - 1) * cellSpacing.x;
  const int col = index % cols, row = index / cols;
  // Rows centred across the list, from its top edge down.
  r->anchorMin = r->anchorMax = Vector2{0.5f, 1};
  r->pivot = Vector2{0, 1};
  r->sizeDelta = cellSize;
  r->anchoredPosition = Vector2{-rowWidth / 2 + col * (cellSize.x + cellSpacing.x),
                                -listPadding - row * (cellSize.y + cellSpacing.y)};
}

// Destroys the copies before dropping the references, as this list is the page's record of what it
// made.
void ModLevelSelectorPage::Clear() {
  for (const Ref<LevelSelectorMode>& s : instantiatedObject)
    if (LevelSelectorMode* sel = s.get()) Destroy(sel->gameObject);
  instantiatedObject.clear();
}

void ModLevelSelectorPage::OnHomePage() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->BackPage();
}

static const bool kModLevelSelectorPageRegistered =
    RegisterComponent<ModLevelSelectorPage>("ModLevelSelectorPage", [](FieldList<ModLevelSelectorPage>& f) {
      AddMenuPageFields(f);
      f.Add("uiLevelPrefab", &ModLevelSelectorPage::uiLevelPrefab);
      f.Add("levelsContainer", &ModLevelSelectorPage::levelsContainer);
      f.Add("uiModeName", &ModLevelSelectorPage::uiModeName);
      f.Add("modeNames", &ModLevelSelectorPage::modeNames);
      f.Add("modeColors", &ModLevelSelectorPage::modeColors);
      f.Add("columns", &ModLevelSelectorPage::columns);
      f.Add("cellSize", &ModLevelSelectorPage::cellSize);
      f.Add("cellSpacing", &ModLevelSelectorPage::cellSpacing);
      f.Add("listPadding", &ModLevelSelectorPage::listPadding);
      f.Method("OnHomePage", &ModLevelSelectorPage::OnHomePage);
    });

}  // namespace zorbly
