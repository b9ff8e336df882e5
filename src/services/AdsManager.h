#pragma once
// Rewarded videos, the only adverts the game shows, and only when the player asks for one.
// The advert manager configures the advert service, asks for the user's consent, keeps a
// rewarded video fetched, shows it on request and hands the result to the page that asked in
// the game's next frame: the service's reports only set flags, and Update turns them into the
// callback, so the page's reward code runs inside normal frame processing whatever thread
// the service reports on.
//
// Pages ask IsRewardVideoAvailable first and call ShowRewardBasedVideo only when it is true.
// The callback then runs at most once per showing, in the first frame after the video was
// closed, with true when it was watched to the end.
#include <functional>
#include <string>

#include "platform/scene/Reflection.h"

namespace zorbly {

class AdvertService;

class AdsManager : public Component {
 public:
  using OnVideoClosed = std::function<void(bool rewarded)>;

  // ---- configured ----
  // The service's application keys come from this config asset (assets/config/NAME.json):
  // {"androidAppKey": 16 characters, "iosAppKey": 20 hexadecimal digits}.
  std::string appKeysConfig = "config/adverts";
  // A failed fetch is tried again this much later.
  float refetchSeconds = 20;

  // ---- state ----
  OnVideoClosed onVideoClosed;  // the pending request's callback; empty when none
  bool videoClosed = false;
  bool videoReward = false;
  bool videoNoFill = false;
  std::string androidAppKey;
  std::string iosAppKey;

  bool IsRewardVideoAvailable() const;
  // Remembers the callback (replacing an earlier one) and asks the service to show the video.
  void ShowRewardBasedVideo(OnVideoClosed callback);
  // Asks the service to fetch a rewarded video.
  void RequestRewardBasedVideo();

  // ---- the service's reports ----
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();

  void Start() override;
  void Update() override;

  // Reads the keys from `appKeysConfig`; a missing file or a key of the wrong form is reported
  // and that key stays empty. True when both keys are good.
  bool LoadAppKeys();

 private:
  static AdvertService* Service();
};

}  // namespace zorbly
