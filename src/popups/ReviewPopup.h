#pragma once
// Asks the player to rate the game in the app market. The player is paid `freeStars` coins
// when they come back from the market page at least `secondsToWait` seconds after leaving,
// once per opening and only after the rate button was pressed in that opening. The reward is
// counted up on the win page's coin display, over which the popup opens (the level lists
// open it after the 7th and the 19th standard level).
#include <string>

#include "menus/MenuPopup.h"

namespace zorbly {

class Text;
class WinPage;

class ReviewPopup : public MenuPopup {
 public:
  // ---- configured ----
  int secondsToWait = 4;
  int freeStars = 200;  // the reward, in coins
  std::string iosPage = "itms-apps://apps.apple.com/app/id1000000002";
  std::string androidPage = "market://details?id=app.zorbly";
  std::string linksConfig = "config/links";  // its "review" object names the two pages; "" keeps them
  Ref<WinPage> winPage;
  Ref<Text> uiAmount;

  // ---- state ----
  bool clicked = false;     // the rate button was pressed in this opening
  bool enterPopup = false;  // this opening has not paid yet
  double currentTime = 0;   // device time when the application last went to the background

  void OpenPopup() override;
  using MenuPopup::OpenPopup;
  void GoToReview();  // the rate button
  void ClosePopup() override;

  // Whether a return after `awaySeconds` counts: only the seconds part of the span (0 to 59)
  // is looked at, so whole minutes away are not counted.
  static bool CountsAsReviewed(double awaySeconds, int secondsToWait);

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Pay();
};

}  // namespace zorbly
