#pragma once
// The offer kinds of the game-over and win pages. Each decides for itself when it is
// available, from the runs lost or won since the game last came back from the background
// (the game manager's PlaysLost / PlaysWon), counters of its own and the profile, and what
// its button does. The kinds whose name ends in WinLabel count won runs, the others lost
// runs; "every N-th run" means the counter is a multiple of N.
#include <string>

#include "menus/GameOverLabel.h"

namespace zorbly {

class GameOverPage;
class GiftPage;
class WinAPrizePage;
class GameManager;
class LevelInfo;
class ScoreAnimation;

// Every `n`-th run: a counter that is a multiple of `n` (a divisor below 1 never matches).
bool EveryNth(int counter, int n);

// Opens the free gift once its time has come on the tamper-resistant clock.
class GOFreeGiftLabel : public GameOverLabel {
 public:
  Ref<zorbly::GameOverPage> gameOverPage;
  Ref<zorbly::GiftPage> giftPage;

  void Init() override;
  bool IsAvailable() override;
  void OnButton() override;
  void OnGiftOpened();
  void OnGiftDoubled();
};

// The countdown to the next gift; it turns into the free-gift label when it runs out.
class GOGiftTimerLabel : public GameOverLabel {
 public:
  Ref<Text> counterText;
  Ref<GOFreeGiftLabel> freeGift;
  Ref<zorbly::GameOverPage> GameOverPage;
  int deathsToDisplay = 3;

  bool IsAvailable() override;
  void Update() override;  // the countdown takes the place of the blink
};

// Free coins for a rewarded video.
class GOFreeStarsLabel : public GameOverLabel {
 public:
  Ref<zorbly::GameOverPage> gameOverPage;
  Ref<Button> btnRef;
  int GamesFromFirstSessionMin = 3;
  int GamesFromFirstSessionMax = 4;
  int ViewTimesToReset = 3;
  int GamesToDisplay1 = 9;
  int MinScore1 = 3;
  int GamesToDisplay2 = 5;
  int MinScore2 = 10;
  int WinStars = 25;
  // ---- state ----
  bool firstSession = true;
  int viewTimesCounter = 0;
  int gamesCounter1 = 0;
  int gamesCounter2 = 0;
  int gamesToPassFirstSession = 4;
  int currentSessionCount = 0;

  void Init() override;
  bool IsAvailable() override;
  void Activate() override;
  void OnButton() override;
  void Reset() override;
  void OnPlayerDeath();
  void OnVideoClosed(bool rewarded);

 private:
  void ClearCounters();
};

// Skips a level the player keeps dying on, for a rewarded video.
class GOSkipLevelLabel : public GameOverLabel {
 public:
  int gamesToDisplay = 3;
  Ref<Button> btnRef;
  // ---- state ----
  std::string currentLevel;
  int numberOfPlays = 0;

  void Init() override;
  bool IsAvailable() override;
  void Activate() override;
  void OnButton() override;
  void Reset() override;
  void OnPlayerDeath();
  void OnVideoClosed(bool rewarded, const std::shared_ptr<LevelInfo>& level);
};

// Doubles an opened gift for a rewarded video; the gift page shows it.
class GODoubleGiftLabel : public GameOverLabel {
 public:
  Ref<zorbly::GiftPage> giftPage;
  Ref<GOUntilNextLabel> untilNext;
  Ref<Text> earnedLabel;
  Ref<Button> btnRef;
  bool firstGiftOpened = true;  // set by the gift page before it shows the label

  void Activate() override;
  void OnButton() override;
  void CheckInternetAndShowAd();
  void OnVideoClosed(bool rewarded);
};

// Wins a character once the player holds the price.
class GOWinAPrizeLabel : public GameOverLabel {
 public:
  Ref<zorbly::WinAPrizePage> winAPrizePage;

  // Once: listens to the prize page, so a prize that leaves too few coins for the next one
  // takes the offer away at once.
  void Init() override;
  bool IsAvailable() override;
  void OnButton() override;

 private:
  void OnPrize();
};

// Sends the player to the game modes, until followed TapsToHide times (across launches).
class GOTryModesLabel : public GameOverLabel {
 public:
  int NumberOfPlayerToDisplay = 14;
  int TapsToHide = 2;
  // ---- state ----
  bool shouldDisplay = true;
  int nrOfTaps = 0;

  void Init() override;
  void Reset() override;
  bool IsAvailable() override;
  void OnButton() override;

 protected:
  virtual int Plays(const GameManager& gm) const;
};
class GOTryModesWinLabel : public GOTryModesLabel {
 public:
  bool IsAvailable() override;

 protected:
  int Plays(const GameManager& gm) const override;
};

// Sends a player of the main course or the modes to the numbered levels.
class GOTryLevelsLabel : public GameOverLabel {
 public:
  int NumberOfPlaysToDisplay = 11;
  int completeLevelsToHide = 10;

  bool IsAvailable() override;
  void OnButton() override;

 protected:
  virtual int Plays(const GameManager& gm) const;
};
class GOTryLevelsWinLabel : public GOTryLevelsLabel {
 protected:
  int Plays(const GameManager& gm) const override;
};

// Asks for a rating; a return from the rating after secondsToWaitInBackground counts it.
class GORateUsLabel : public GameOverLabel {
 public:
  int NumberOfPlayerToDisplay = 10;
  int secondsToWaitInBackground = 4;
  std::string androidPage;
  std::string iosPage;
  // ---- state ----
  double currentTime = 0;  // device time when the game went to the background
  bool clicked = false;

  void Init() override;
  void Activate() override;
  bool IsAvailable() override;
  void OnButton() override;
  void OnApplicationPause(bool paused) override;

 protected:
  virtual int Plays(const GameManager& gm) const;
};
class GoRatesUsWinLabel : public GORateUsLabel {
 protected:
  int Plays(const GameManager& gm) const override;
};

// Opens the invite popup; the label stays.
class GOInviteFrindsLabel : public GameOverLabel {
 public:
  int NumberOfPlayerToDisplay = 6;
  int DontShowAfterBestScoreOver = 10;
  int DontShowAfterTotalSessionsOver = 15;

  bool IsAvailable() override;
  void OnButton() override;

 protected:
  virtual int Plays(const GameManager& gm) const;
};
class GOInviteFriendsWinLabel : public GOInviteFrindsLabel {
 protected:
  int Plays(const GameManager& gm) const override;
};

// Points a player who has settled in to another game of ours.
class GoTryNewGameWinLabel : public GameOverLabel {
 public:
  int totalLogins = 2;
  int totalGames = 4;
  int gamesToDisplay = 2;
  int DontShowAfterBestScoreOver = 15;
  int DontShowAfterTotalSessionsOver = 16;
  std::string googleLink;
  std::string iosLink;

  bool IsAvailable() override;
  void OnButton() override;
};

}  // namespace zorbly
