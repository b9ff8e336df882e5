#pragma once
// After an endless run of a game mode that set a new best and reached a new star band: the
// stars the mode now has and the score of the next star.
#include "menus/MenuPopup.h"

namespace zorbly {

class Animation;
class Text;

class NextStarPopup : public MenuPopup {
 public:
  NextStarPopup() = default;

  Ref<Text> nextScoreText;
  // The faces for one, two and three stars; the third sits in its own container.
  Ref<GameObject> oneStar;
  Ref<GameObject> secondStar;
  Ref<GameObject> thridStar;
  Ref<GameObject> thirdStarContainer;
  Ref<Animation> firstStarAnimation;
  Ref<Animation> secondStarAnimation;
  Ref<Animation> thirdStartAnimation;

  using MenuPopup::OpenPopup;
  // currentPoints is not shown; nextPoints is the score of the next star.
  void OpenPopup(int currentStars, int currentPoints, int nextPoints);
  void ClosePopup() override;
  void PlaySound();
};

}  // namespace zorbly
