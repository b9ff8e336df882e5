#pragma once
// Asks whether the player wants to hear when the next gift is ready, with a live countdown to
// it. The answer is kept in the profile (NotificationPopupStatus: 1 no, 2 yes).
#include <cstdint>
#include <string>

#include "menus/MenuPopup.h"

namespace zorbly {

class Button;
class Text;

// A span of time in ticks of 100 ns, read by components that carry its sign the way the
// countdown shows them: hours (0-23), minutes and seconds, each truncated toward zero.
struct TimeLeft {
  int64_t ticks = 0;
  int Hours() const;
  int Minutes() const;
  int Seconds() const;
};

// "{0:D2}:{1:D2}:{2:D2}": two digits at least, a minus sign before a negative number.
std::string FormatCountdown(int hours, int minutes, int seconds);
// Whether the countdown shows a span: while its seconds part is 0 or more and it is not past
// by a whole second (a span further past would show "00:-01:00" a minute on).
bool CountdownShows(const TimeLeft& t);

class NotificationPopup : public MenuPopup {
 public:
  Ref<Text> uiTimeLeft;
  Ref<GameObject> container;  // the popup's content; the countdown runs while it is active
  Ref<Button> yesBtn;
  Ref<Button> noBtn;
  float timeToWait = 2.5f;

  // Run-time state (not configured).
  TimeLeft remainingTime;
  float timer = 0;
  bool clicked = false;

  void Enter() override;
  void Update() override;
  void OnYesButton();
  void OnNoButton();

 private:
  void SetInteractable(bool on);
};

}  // namespace zorbly
