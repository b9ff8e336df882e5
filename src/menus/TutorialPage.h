#pragma once
// Frames the first run on the tutorial level: a first page, a lose page and a finish page.
#include "menus/AbstractMenuPage.h"

namespace zorbly {

class Animator;
class Text;
struct PlayerSkin;

class TutorialPage : public AbstractMenuPage {
 public:
  TutorialPage() = default;

  int TutorialState = 0;  // 0 first page, 1 lose page, 2 finish page
  Ref<Text> currentScore;
  Ref<Text> uiCoins;
  Ref<GameObject> firstPage;
  Ref<GameObject> losePage;
  Ref<GameObject> winPage;
  Ref<Animator> starAnimator;
  Ref<AbstractMenuPage> gameOver;
  bool firstTimeInPage = true;
  std::string tutorialLevel = "TutorialLevel";

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void OnChangeSkin(const PlayerSkin& _skin);
  void OnFirstPage();
  void OnLosePage();
  void OnFinishPage();
  // Play button of the first page and of the lose page.
  void OnPlay();
  // Button of the finish page: on to the main endless course.
  void OnContinue();

 private:
  void ShowOnly(const Ref<GameObject>& page);
  bool subscribed_ = false;
};

}  // namespace zorbly
