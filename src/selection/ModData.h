#pragma once
// One panel of the game-modes page: a player type in a world with its own level list and its
// own endless course. It shows the levels done out of the total, a progress bar, the stars
// earned on the endless course (three configured score limits) and the endless best with the
// score of the next star; its buttons open the mode's level list or start its endless run.
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class Image;
class Text;
struct LevelInformation;

class ModData : public Component {
 public:
  ModData() = default;

  // ---- configured ----
  PlayerType playerType = PlayerType::Default01;
  World world = World::Normal;
  PlayerVisuals playerVisual = PlayerVisuals::OneBall;
  std::vector<std::string> levels;  // level files of the mode's list, in order
  std::string endlessLevel;
  // Endless scores for one, two and three stars (ascending).
  int firstStarLimit = 0;
  int secondStarLimit = 0;
  int thirdStarLimit = 0;
  Ref<Text> uiLevelCurrent;
  Ref<Text> uiLevelMax;
  Ref<Image> progressBar;
  Ref<GameObject> modeFinished;
  Ref<GameObject> uiZeroStar;
  Ref<GameObject> uiFirstStar;
  Ref<GameObject> uiSecondStar;
  Ref<GameObject> uiThirdStar;
  Ref<GameObject> endlessModeFinished;
  Ref<Text> uiEndlessCurrent;
  Ref<Text> uiEndlessNext;
  bool topToBottom = true;  // taken from the profile at each display

  // ---- state ----
  // The best score at which the next-star popup is due; set by each display, raised by
  // each popup.
  int nextStarTreshold = 0;

  // The display, with the profile's progress of this mode (nothing without it).
  void Init(const LevelInformation* levelinfo);
  void OnPlayNormalMode();
  void OnPlayEndlessMode();
  // The endless run's lose callback, with the run's coins.
  void OnLoseEndless(int score);
  void OnPlayerDeath();
  void ShowNextStarPopup();
  // Stars for an endless score, never fewer than the mode already has.
  int StarsNb(int score) const;

  // Re-displays each time the panel becomes active.
  void OnEnable() override;

 private:
  LevelInformation* Info() const;
};

}  // namespace zorbly
