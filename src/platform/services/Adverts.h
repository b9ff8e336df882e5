#pragma once
// The advert service: rewarded videos and the user's consent. The game's advert manager talks
// to whichever service is current; the desktop's stand-in (AdvertStandIn) installs itself.
//
// The contract of a service: fetch a rewarded video, say whether one is ready, show it, and
// report four things through the handlers: a fetch failed (with an error text), the video was
// shown, it was watched to the end, it was closed. Reports may come at any time between
// frames; receivers only note them.
#include <functional>
#include <string>

namespace zorbly {

class AdvertService {
 public:
  struct Handlers {
    std::function<void(const std::string& error)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> rewarded;
    std::function<void()> closed;
  };

  virtual ~AdvertService() = default;
  virtual void SetAppKeys(const std::string& android, const std::string& ios) = 0;
  // The service decides whether it must ask the user (and when).
  virtual void RequestConsent() = 0;
  // The player asked to change their answer: the service shows its consent prompt now.
  virtual void ShowConsentPrompt() = 0;
  virtual void SetHandlers(Handlers handlers) = 0;
  virtual void FetchRewardedVideo() = 0;
  virtual bool IsRewardedVideoReady() const = 0;
  virtual void ShowRewardedVideo() = 0;
};

namespace Adverts {
// The service in use; nullptr when there is none (no video is ever ready then).
AdvertService* Current();
void SetCurrent(AdvertService* service);
}  // namespace Adverts

}  // namespace zorbly
