#pragma once
// The hub: the play button, the best score and the buttons to the other pages. The main
// endless course is loaded behind it with the ball waiting idle on it.
#include "menus/AbstractMenuPage.h"

namespace zorbly {

class Animation;
class InputField;
class Text;

class MainPage : public AbstractMenuPage {
 public:
  MainPage() = default;

  Ref<Animation> levelSelectorAnim;
  Ref<Animation> levelSelectorModeAnim;
  Ref<Animation> storeBtnAnim;
  Ref<GameObject> shareButton;
  int shareButtonStartShow = 5;
  Ref<Text> bestScoreUI;
  int GamesToDisplay = 15;
  int MaxBestScoreToDisplay = 2;
  bool activateDebug = false;
  Ref<GameObject> debugButton;
  Ref<GameObject> debugPanel;
  Ref<InputField> r;
  Ref<InputField> g;
  Ref<InputField> b;

  void Start() override;
  void Show() override;

  // ---- buttons ----
  void OnStartGame();
  void OnLevelSelectorPage();
  void OnModLevelPlage();
  void OnStoreButton();
  void OnAboutUsButton();
  void OnLeaderboardsBtn();
  void OnChangeSoundButton();
  void OnShareButton();
  // ---- debug and test ----
  void OnDebugButton();
  void OnFieldChanged();
  void TestPopup();
  void TestAudio(int x);

 private:
  Routine PlayModeAnimLater();
};

// The button click every page and popup plays first.
void PlayButtonSound();

}  // namespace zorbly
