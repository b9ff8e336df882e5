/*
 * Runs the rewarded-video cycle between the advert service and the page that asked. Start loads
 * the application keys, installs the handlers and fetches the first video. The handlers record
 * failure, reward and closing in flags, and Update acts on them, either scheduling a new fetch or
 * passing the result to the stored callback. After a reward or a close the next video is requested
 * at once.
 */
#include "services/AdsManager.h"

#include <cctype>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/Adverts.h"

namespace zorbly {

AdvertService* AdsManager::Service() { return Adverts::Current(); }

namespace {
// Checks the exact length first, then accepts hexadecimal letters in either case; isxdigit needs
// the unsigned cast, since a negative char is undefined for it.
bool IsHexDigits(const std::string& s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

// Both keys are emptied first and checked separately, so one malformed key does not stop the other
// from being used.
bool AdsManager::LoadAppKeys() {
  androidAppKey.clear();
  iosAppKey.clear();
  const std::string where = "AdsManager: " + appKeysConfig + ".json";
  std::string why;
  std::optional<Json> j = LoadJsonObject(appKeysConfig, &why);
  if (!j) {
    Log::Alert(where + " " + why + "; the advert service gets no application keys");
    return false;
  }
  bool ok = true;
  const Json* android = Member(*j, "androidAppKey");
  if (android && android->is_string() && android->get<std::string>().size() == 16) {
    androidAppKey = android->get<std::string>();
  } else {
    Log::Alert(where + ": androidAppKey must be a text of 16 characters; the Android key is left empty");
    ok = false;
  }
  const Json* ios = Member(*j, "iosAppKey");
  if (ios && ios->is_string() && IsHexDigits(ios->get<std::string>(), 20)) {
    iosAppKey = ios->get<std::string>();
  } else {
    Log::Alert(where + ": iosAppKey must be a text of 20 hexadecimal digits; the iOS key is left empty");
    ok = false;
  }
  return ok;
}

void AdsManager::Start() {
  videoNoFill = videoClosed = videoReward = false;
  LoadAppKeys();
  AdvertService* s = Service();
  if (!s) {
    Log::Error("AdsManager: no advert service; no rewarded video will be offered");
    return;
  }
  s->SetAppKeys(androidAppKey, iosAppKey);
  s->RequestConsent();
  // Handlers look the manager up through this reference, so a report arriving after its
  // destruction does nothing.
  Ref<AdsManager> self(this);
  AdvertService::Handlers h;
  h.failedToLoad = [self](const std::string& m) {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoFailedToLoad(m);
  };
  h.opened = [self] {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoOpened();
  };
  h.rewarded = [self] {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoRewarded();
  };
  h.closed = [self] {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoClosed();
  };
  // Installed before the first fetch so that its failure can already be reported.
  s->SetHandlers(std::move(h));
  RequestRewardBasedVideo();
}

void AdsManager::Update() {
  if (videoNoFill) {
    videoNoFill = false;
    Invoke(&AdsManager::RequestRewardBasedVideo, refetchSeconds);
  }
  if (videoClosed) {
    // Taken first: the callback may ask for the next video.
    OnVideoClosed cb = std::move(onVideoClosed);
    onVideoClosed = nullptr;
    // The flags are cleared before the call so that a video shown from inside the callback starts
    // with fresh ones. Closing without a reward passes false.
    bool rewarded = videoReward;
    videoClosed = false;
    videoReward = false;
    if (cb) cb(rewarded);
  }
}

bool AdsManager::IsRewardVideoAvailable() const {
  AdvertService* s = Service();
  return s && s->IsRewardedVideoReady();
}

void AdsManager::ShowRewardBasedVideo(OnVideoClosed callback) {
  onVideoClosed = std::move(callback);
  if (AdvertService* s = Service()) s->ShowRewardedVideo();
}

void AdsManager::RequestRewardBasedVideo() {
  if (AdvertService* s = Service()) s->FetchRewardedVideo();
}

void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
  videoNoFill = true;
}

void AdsManager::HandleRewardBasedVideoOpened() {
  Log::Info("HandleRewardBasedVideoOpened event received");
  // A new showing drops a result left from an earlier one.
  videoClosed = false;
  videoReward = false;
}

void AdsManager::HandleRewardBasedVideoRewarded() {
  Log::Error("the video has been watched to the end!");
  // The reward alone does not call the page; Update waits for the close report and then reads this
  // flag.
  videoReward = true;
  RequestRewardBasedVideo();
}

void AdsManager::HandleRewardBasedVideoClosed() {
  Log::Info("HandleRewardBasedVideoClosed event received");
  videoClosed = true;
  RequestRewardBasedVideo();
}

static const bool kAdsManagerRegistered = RegisterComponent<AdsManager>("AdsManager", [](FieldList<AdsManager>& f) {
  f.Add("appKeysConfig", &AdsManager::appKeysConfig);
  f.Add("refetchSeconds", &AdsManager::refetchSeconds);
});

}  // namespace zorbly
