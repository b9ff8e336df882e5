#pragma once
// The game-modes page: one panel per mode (ModData) and the share of all mode levels done.
// Showing it marks the modes as played, and once enough of their levels are done the main
// page stops advertising them.
#include <vector>

#include "menus/AbstractMenuPage.h"

namespace zorbly {

class Image;
class ModData;
class Text;

class GamemodsPage : public AbstractMenuPage {
 public:
  GamemodsPage() = default;

  // ---- configured ----
  std::vector<Ref<ModData>> modDataVect;
  Ref<Image> percentageSprite;
  Ref<Text> percentageText;
  int percentageToHideModesLabel = 3;

  // ---- state ----
  int totalLevels = 0;
  int totalComplete = 0;

  void Show() override;
  void SetPercentage(int perc);
  void GoHome();
};

}  // namespace zorbly
