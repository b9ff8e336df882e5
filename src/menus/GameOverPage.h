#pragma once
// The page after a lost run: the run's score, the endless course's best, the player's coins,
// up to two offer labels chosen by priority, the coins still missing for the next character,
// and the buttons retry, home, characters, share and vibration. The game manager opens it
// from the run's lose callback, after the run's coins were added to the total.
#include <memory>
#include <string>
#include <vector>

#include "menus/AbstractMenuPage.h"

namespace zorbly {

class Animation;
class Animator;
class Button;
class CameraFollow2D;
class GOEarnedLabel;
class GOUntilNextLabel;
class GameOverLabel;
class Image;
class ScoreAnimation;
class Sprite;
class Text;
struct PlayerSkin;

class GameOverPage : public AbstractMenuPage {
 public:
  // ---- configured ----
  Ref<Text> uiCoins;
  Ref<Text> currentScore;
  Ref<Text> bestScore;
  Ref<Animation> labeledScoreAnimation;  // the new-best flourish
  Ref<GOEarnedLabel> earnedLabel;
  Ref<GOUntilNextLabel> untilNext;
  Ref<ScoreAnimation> scoreAnim;
  Ref<Animator> starAnimator;
  Ref<Button> shareButton;
  Ref<GameObject> chTutorial;
  std::shared_ptr<Sprite> vibrationOnSprite;
  std::shared_ptr<Sprite> vibrationOffSprite;
  std::string vibrationOnText = "VIBRATION ON";
  std::string vibrationOffText = "VIBRATION OFF";
  Ref<Text> vibrationText;
  Ref<Animation> vibrationAnim;
  Ref<Image> vibrationImg;
  std::vector<Ref<GameOverLabel>> labels;       // offers after endless runs
  std::vector<Ref<GameOverLabel>> levelLabels;  // offers after every other run
  Ref<CameraFollow2D> cameraFollow;             // blurs the course behind the page

  // ---- state ----
  std::vector<Ref<GameOverLabel>> sortedLabels;
  std::vector<Ref<GameOverLabel>> sortedLevelLabels;
  std::vector<Ref<GameObject>> activeLabels;
  int currentLabelNumber = 0;

  static constexpr float kShareLockSeconds = 3;

  void Awake() override;
  void Show() override;
  void Hide(OnHideAnimationEnd callback = {}) override;
  void OnApplicationPause(bool paused) override;

  // ---- buttons ----
  void OnRefreshButton();
  void OnHomeButton();
  void OnStoreButton();
  void OnCharacterPage();
  void OnShareScoreButton();
  void OnVibrationButton();

  // ---- for the offer labels ----
  void DisplayEarned(int number);
  void DisplayRemaining(bool animation);
  void ResetLabels() override;

  // ---- event bus ----
  void OnChangeSkin(const PlayerSkin& skin);
  void OnRewardCurrencyReceived(int quantity);

  // The share text for a score.
  static std::string ShareText(int score);

 private:
  void ChooseOffers(const std::vector<Ref<GameOverLabel>>& sorted);
  void CheckBestScore();
  void ShowCoins();
  void ShowVibration(bool on);
  Routine LockShareButton();
};

}  // namespace zorbly
