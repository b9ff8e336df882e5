#pragma once
// A game mode's level list: one selector per level of the mode, made from a template when the
// player opens the list of another mode than the one shown last, laid out in a grid.
#include <memory>
#include <string>
#include <vector>

#include "core/Descriptors.h"
#include "menus/AbstractMenuPage.h"

namespace zorbly {

class LevelSelectorMode;
class RectTransform;
class Text;

class ModLevelSelectorPage : public AbstractMenuPage {
 public:
  ModLevelSelectorPage() = default;

  // ---- configured ----
  Ref<LevelSelectorMode> uiLevelPrefab;
  Ref<RectTransform> levelsContainer;
  // The mode's name over the list and the colour of its unlocked levels, by PlayerType value.
  Ref<Text> uiModeName;
  std::vector<std::string> modeNames;
  std::vector<Color> modeColors;
  // The grid: selectors per row, a selector's size, the room between them and around them.
  int columns = 3;
  Vector2 cellSize{190, 190};
  Vector2 cellSpacing{40, 40};
  float listPadding = 40;

  // ---- state ----
  std::shared_ptr<LevelParameters> currentLevel;  // the mode shown last
  std::vector<Ref<LevelSelectorMode>> instantiatedObject;

  void Show() override;
  void Init(const std::vector<std::string>& levels, const LevelInformation& info, PlayerVisuals playerVisual,
            PlayerType playerType, World world);
  void Clear();
  void OnHomePage();

 private:
  void Place(RectTransform* r, int index) const;
};

}  // namespace zorbly
