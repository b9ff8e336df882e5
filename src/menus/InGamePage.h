#pragma once
// The page shown while a run is played: score, coins, the mode's counter, short notices (perfect
// shot, new best, no more time or taps, reverse pass, the wall-to-wall arrow), the tutorial
// overlay of the first run and the pause page.
#include <vector>

#include "menus/AbstractMenuPage.h"
#include "core/GameEnums.h"
#include "platform/audio/AudioClip.h"

namespace zorbly {

class Animation;
class Animator;
class AudioSource;
class Image;
class Shadow;
class Text;
struct PlayerSkin;

class InGamePage : public AbstractMenuPage {
 public:
  InGamePage() = default;

  // ---- configured ----
  Ref<Text> currentTimeScore;
  Ref<Animation> best;
  Ref<GameObject> tutorial;
  Ref<GameObject> tutBtn;
  Ref<GameObject> pausePage;
  Ref<Text> uiCoins;
  Ref<Animator> starAnimator;
  Ref<Animation> flappyPerfect;
  float perfectShotDuration = 1.5f;
  Ref<AudioSource> audioSource;
  std::vector<AudioClipPtr> bestScoreSounds;
  Ref<Animation> noMoreTaps;
  Ref<Animation> noMoreTime;
  float noMoreTapsAnimDuration = 1.5f;
  float noMoreTimeAnimDuration = 1.5f;
  Ref<GameObject> wallToWallArrow;
  Ref<Animation> reversePass;
  float reversePassAnimDuration = 1.5f;
  Ref<Image> timeProgress;
  Ref<GameObject> timePrgressBg;
  Color newBestScoreColor{1, 0.78f, 0.2f, 1};
  Color newBestScoreShadowColor{0.55f, 0.3f, 0, 0.6f};
  Color colorForTimeUnder{1, 0.25f, 0.2f, 1};
  float underWhatPercent = 0.3f;
  Ref<Text> cohortCurrentScore;
  Ref<Animation> cohortPerfect;
  Ref<Animation> cohortScoreAnim;
  Ref<Text> normalCurretScore;
  Ref<Animation> normalPerfect;
  Ref<Animation> normalScoreAnim;

  // ---- state ----
  Ref<Text> uiScore;
  Ref<Animation> perfect;
  Ref<Animation> scoreAnimation;
  Ref<Shadow> scoreShadow;
  Color defaultScoreColor = Color::white();
  Color defaultScoreShadowColor{0, 0, 0, 0.5f};
  bool tutorialFirstTime = true;
  double perfectShotTimer = 0;
  bool perfectShot = false;
  double reversePassTimer = 0;
  bool reversePassActive = false;
  double noMoreTapsTimer = 0;
  bool noMoreTapsActive = false;
  double noMoreTimeTimer = 0;
  bool noMoreTimeActive = false;
  bool didShowNewBest = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void Show() override;
  void Hide(OnHideAnimationEnd _hide = {}) override;

  // ---- event handlers ----
  void OnPlayerCoin(int _points);
  void ChangeTimeText(float _time);
  void ActivateNoMoreTime();
  void ActivateNoMoreTaps();
  void ActivateReversePass();
  void OnChangeDirection();
  void OnChangeSkin(const PlayerSkin& _skin);

  // ---- buttons ----
  void OnTutBtn();
  void OnPauseGame();
  void OnResumeGame();

  void ActivateBestScore();
  void ActivatePerfectScore();

 private:
  // Picks the score label, perfect badge and score pulse of the player's presentation.
  void ChoosePresentation();
  // Removes what Show subscribed (decided by the mode recorded when it was shown).
  void Unsubscribe();
  PlayerType CurrentGameplay() const;
  // Points the wall-to-wall arrow the way the ball's controller pushes.
  void PointWallToWallArrow();
  Routine BestIdle();
  Routine OnIdlePerfect(bool cohort);
  bool presentationChosen_ = false;
  bool skinSubscribed_ = false;
  // What Show subscribed, so Hide removes exactly that even if the level changed meanwhile.
  bool coinSubscribed_ = false;
  PlayerType shownMode_ = PlayerType::Default01;
};

}  // namespace zorbly
