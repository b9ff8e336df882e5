#pragma once
// The free gift: a closed gift that the player taps open once its time has come. Opening
// plays the opening clip, bursts the particles, adds the coins (the very first gift's or a
// later gift's amount) and counts them up, and sets the next gift a waiting time ahead on the
// tamper-resistant clock. The opened gift shows the coins earned, the coins still missing for
// a new ball and the countdown to the next gift.
//
// The waits come from `timesForFreeGift`, handed out in order and staying on the last one;
// from `totalLogins` launches on every wait is `minutesAfterTotalLogins`.
#include <optional>
#include <string>
#include <vector>

#include "menus/AbstractMenuPage.h"
#include "platform/scene/Event.h"
#include "popups/NotificationPopup.h"

namespace zorbly {

class Animation;
class GOEarnedLabel;
class GOUntilNextLabel;
class GameOverLabel;
class ParticleSystem;
class ScoreAnimation;
class Text;
class UserData;

// One step of the waiting-time schedule.
struct GiftWait {
  int minutes = 0;           // the wait until the next gift
  std::optional<int> store;  // the value to keep as the last wait handed out (none: unchanged)
  int index = 0;             // where in the list the wait was taken (unchanged after many launches)
};

// The wait after opening a gift. `lastWait` is the last wait handed out (kept in the profile);
// `firstGiftOpened` whether a gift was opened before this one. An empty list (a scene without
// its waits) waits `minutesAfterTotalLogins` and stores nothing.
GiftWait NextGiftWait(const std::vector<int>& times, int lastWait, bool firstGiftOpened, int totalLogin,
                      int totalLogins, int minutesAfterTotalLogins);

// The coins of a gift: the first gift's amount until one was opened, then the later amount.
inline int GiftAmount(bool firstGiftOpened, int firstGiftCoins, int giftCoins) {
  return firstGiftOpened ? giftCoins : firstGiftCoins;
}

// The next gift time as UTC seconds since 1970, and whether it has come on the
// tamper-resistant clock.
double NextGiftSeconds(const UserData& user);
bool FreeGiftReady(const UserData& user);
// Time left until the next gift (negative once it has come).
TimeLeft GiftTimeLeft(const UserData& user);

class GiftPage : public AbstractMenuPage {
 public:
  // ---- configured ----
  Ref<GameObject> firstPage;   // the closed gift
  Ref<GameObject> secondPage;  // the opened gift with its results
  Ref<Text> headerCoins;
  Ref<GOEarnedLabel> earnedLabel;
  Ref<GameOverLabel> doubleGift;  // the double-the-gift offer, when the scene has one
  Ref<GOUntilNextLabel> untilNext;
  Ref<Text> untilNextTime;        // the countdown to the next gift
  Ref<GameObject> nextGiftPanel;  // "NEXT GIFT IN" and the countdown
  Ref<Animation> anim;            // "WinGiftIdle" and "OpenGiftAnimation"
  std::vector<Ref<ParticleSystem>> giftParticle;
  float openAnimationDelay = 0.3f;
  Ref<GameObject> spinButton;     // the open button
  Ref<ScoreAnimation> scoreAnim;  // counts the header's coins up
  std::vector<int> timesForFreeGift;  // minutes; the scene gives them
  int totalLogins = 10;
  int minutesAfterTotalLogins = 120;

  // ---- state ----
  Event<> onOpenGift;
  Event<> onDoubleGift;
  TimeLeft remainingTime;
  bool giftOpened = false;
  bool firstGiftOpened = false;  // the profile's flag as read at show
  bool opening = false;          // the opening clip and particles are running
  int currentIndex = 0;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Update() override;

  // ---- buttons ----
  void OpenGiftButton();
  void OnBackButton();
  void OnStoreButton();

  void UpdateHeader();

 private:
  Routine Opening();
  void OpenGift();
  void ShowCountdown(bool on);
  // The countdown runs while the gift is opened, or while a gift not due yet is shown.
  bool counting_ = false;
  int dumpProvider_ = 0;
};

}  // namespace zorbly
