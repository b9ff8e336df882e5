#pragma once
// The page of the numbered levels: the standard and the extreme list of selectors, and the
// share of all levels done as a percentage. The selectors are set up once, on the page's
// first frame; afterwards they follow wins and unlocks themselves.
#include "menus/AbstractMenuPage.h"

namespace zorbly {

class Image;
class Text;

class LevelSelectorPage : public AbstractMenuPage {
 public:
  // ---- configured ----
  Ref<GameObject> standardLevels;  // its children are the selectors, in level order
  Ref<GameObject> extremeLevels;
  Ref<Image> percentageSprite;  // filled by the done share
  Ref<Text> percentageText;
  Ref<GameObject> layout;  // laid out once more on the first show

  // ---- state ----
  int totalStandardLevels = 0;
  int totalExtremeLevels = 0;
  bool firstTime = true;

  void Start() override;
  void Show() override;

  void SetupData();
  void SetPercentage(int perc);
  // The back button.
  void HomePage();

  // Done levels over all levels, in percent, truncated (single precision, as shown).
  static int Percentage(int doneStandard, int doneExtreme, int totalStandard, int totalExtreme);

 private:
  Routine FirstLayout();
};

}  // namespace zorbly
