#pragma once
// The first page of every launch: counts a few seconds down, then opens the main page and
// starts the music.
#include "menus/AbstractMenuPage.h"

namespace zorbly {

class Text;

class LoadingScreen : public AbstractMenuPage {
 public:
  LoadingScreen() = default;

  Ref<Text> uiCounter;
  int timeToWaitFirstTimeForAbove = 8;  // the very first launch
  int timeToWaitForAbove = 4;           // every later launch
  int TimeToWait = 0;
  double timer = 0;  // game time at which the wait ends
  bool start = false;

  void Show() override;
  void Update() override;
};

}  // namespace zorbly
