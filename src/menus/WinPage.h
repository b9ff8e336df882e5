#pragma once
// The page after a won level: it runs the level's finish action (the selector marks the level
// done and unlocks the next one), counts the coin display up by the run's coins, shows at most
// one offer label, and offers next, home, characters and sound.
#include <string>
#include <vector>

#include "menus/AbstractMenuPage.h"

namespace zorbly {

class GameOverLabel;
class LevelInfo;
class ScoreAnimation;
class Text;

class WinPage : public AbstractMenuPage {
 public:
  // ---- configured ----
  Ref<Text> uiCoins;
  Ref<Text> uiLevelName;  // which level was won
  Ref<ScoreAnimation> scoreAnim;
  std::vector<Ref<GameOverLabel>> labels;

  // ---- state ----
  std::vector<Ref<GameOverLabel>> sortedLabels;  // by PriorityLevel, ties in configured order
  std::vector<Ref<GameObject>> activeLabels;     // the offer shown now (one at most)

  void Start() override;
  void Show() override;
  void OnApplicationPause(bool paused) override;

  void UpdateStars();
  // "LEVEL 5", "EXTREME 3": the won level as the page names it.
  static std::string LevelName(const LevelInfo& level);

  // ---- buttons ----
  void OnRefreshButton();  // next
  void OnHomeButton();
  void OnStoreButton();
  void OnChangeSoundButton();

  // ---- event bus ----
  void OnRewardCurrencyReceived(int quantity);
};

}  // namespace zorbly
