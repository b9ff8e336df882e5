/*
 * Simulates a rewarded video as a small state machine driven by Update. Showing a video leads from
 * Idle, through Consent if an answer is still needed, to Starting and Playing; a video watched on
 * screen then rests in Ended, and Finish brings every video back to Idle. Fetching only sets a
 * flag that the next Update answers, so the caller never gets a report from inside its own fetch
 * call. Awake installs the component as the current advert service and OnDestroy withdraws it.
 */
#include "platform/services/AdvertStandIn.h"

#include <cmath>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/render/Display.h"
#include "platform/services/Automation.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace zorbly {

namespace Adverts {
namespace {
// Returns a reference so that reading and setting share one slot. The slot does not own the
// service, which is why OnDestroy has to clear it.
AdvertService*& CurrentSlot() {
  static AdvertService* current = nullptr;
  return current;
}
}  // namespace
AdvertService* Current() { return CurrentSlot(); }
void SetCurrent(AdvertService* service) { CurrentSlot() = service; }
}  // namespace Adverts

namespace {
constexpr float kSkipAfterSeconds = 1;      // --ads skip: the viewer gives up this soon
constexpr float kCloseAfterEndSeconds = 1;  // a watched video on screen closes itself after this
}  // namespace

// Worked out anew on each call, so a policy set while a video plays takes effect at the next
// Update.
std::string AdvertStandIn::Mode() const {
  const std::string& policy = Automation::adsPolicy();
  if (!policy.empty()) return policy;
  return Display::isOpen() && !Display::headless() ? "screen" : "none";
}

void AdvertStandIn::Awake() {
  Adverts::SetCurrent(this);
  if (overlay) overlay->SetActive(false);
  dumpProvider_ = Automation::AddDumpProvider([this](Json& out) { out["advertShowing"] = isShowing(); });
}

void AdvertStandIn::OnDestroy() {
  // Another service may have been installed since Awake; only this one's own entry is cleared.
  if (Adverts::Current() == this) Adverts::SetCurrent(nullptr);
  // The provider captured this, so it must go before the object does. Id 0 means none was added.
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
}

void AdvertStandIn::SetAppKeys(const std::string& android, const std::string& ios) {
  androidKey_ = android;
  iosKey_ = ios;
}

// The prompt waits for the first video: nobody should be asked before they want one.
void AdvertStandIn::RequestConsent() {}

void AdvertStandIn::ShowConsentPrompt() {
  if (state_ != State::Idle) {
    Log::Info("AdvertStandIn: a video or a prompt is up; the consent prompt waits");
    return;
  }
  if (!consentPanel) {
    Log::Error("AdvertStandIn: no consent prompt configured");
    return;
  }
  // Tells Answer to return to Idle instead of starting a video.
  consentOnly_ = true;
  state_ = State::Consent;
  if (overlay) overlay->SetActive(true);
  consentPanel->SetActive(true);
  if (closeButton) closeButton->gameObject->SetActive(false);
  if (countdownText) countdownText->text = "";
}

void AdvertStandIn::SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

void AdvertStandIn::FetchRewardedVideo() { fetching_ = true; }

// False while a prompt or video is up, even if a new video has already been fetched.
bool AdvertStandIn::IsRewardedVideoReady() const { return ready_ && state_ == State::Idle; }

void AdvertStandIn::ShowRewardedVideo() {
  if (!IsRewardedVideoReady()) {
    Log::Info("AdvertStandIn: no video ready to show");
    return;
  }
  // Each fetched video can be shown once; another needs a new fetch.
  ready_ = false;
  rewardSent_ = false;
  elapsed_ = 0;
  if (overlay) overlay->SetActive(true);
  // Only a player at the window is asked, and only while no answer is stored. Runs with an ads
  // policy go straight to the video.
  if (Mode() == "screen" && !Prefs().HasKey(consentKey) && consentPanel) {
    state_ = State::Consent;
    consentPanel->SetActive(true);
    if (closeButton) closeButton->gameObject->SetActive(false);
    if (countdownText) countdownText->text = "";
    return;
  }
  StartVideo();
}

void AdvertStandIn::StartVideo() {
  if (consentPanel) consentPanel->SetActive(false);
  if (closeButton) closeButton->gameObject->SetActive(true);
  // Rounded up, so a length of 2.5 seconds starts at "3".
  if (countdownText) countdownText->text = std::to_string(static_cast<int>(std::ceil(videoSeconds)));
  // Reported in the next step, as a real service would after the video has come up.
  state_ = State::Starting;
}

void AdvertStandIn::Answer(bool yes) {
  if (state_ != State::Consent) return;
  // Either answer creates the key, so a refusal also stops the prompt from returning, and the
  // video follows in both cases.
  Prefs().SetString(consentKey, yes ? "True" : "False");
  if (consentOnly_) {
    consentOnly_ = false;
    state_ = State::Idle;
    if (consentPanel) consentPanel->SetActive(false);
    if (overlay) overlay->SetActive(false);
    return;
  }
  StartVideo();
}
void AdvertStandIn::OnConsentAccept() { Answer(true); }
void AdvertStandIn::OnConsentDecline() { Answer(false); }

void AdvertStandIn::OnCloseButton() {
  // Only a video that reached Ended counts as watched. During Consent the button does nothing, as
  // the prompt needs an answer.
  if (state_ == State::Playing || state_ == State::Ended || state_ == State::Starting) Finish(state_ == State::Ended);
}

void AdvertStandIn::Finish(bool watched) {
  // Update already reports the reward when the time runs out; rewardSent_ keeps it from being paid
  // twice.
  if (watched && !rewardSent_) {
    rewardSent_ = true;
    if (handlers_.rewarded) handlers_.rewarded();
  }
  // Back to Idle before the closed handler runs, so the handler can show the next video at once if
  // one is ready.
  state_ = State::Idle;
  if (overlay) overlay->SetActive(false);
  if (handlers_.closed) handlers_.closed();
}

void AdvertStandIn::Update() {
  if (fetching_) {
    // Cleared before the handler is called, so a handler that fetches again is answered in the
    // next Update instead of being lost.
    fetching_ = false;
    std::string mode = Mode();
    if (mode == "nofill" || mode == "none") {
      if (handlers_.failedToLoad) handlers_.failedToLoad("No fill");
    } else {
      ready_ = true;
    }
  }
  switch (state_) {
    case State::Idle:
    case State::Consent:
      return;
    case State::Starting:
      state_ = State::Playing;
      if (handlers_.opened) handlers_.opened();
      return;
    case State::Playing: {
      // A video plays on in real time whatever the game's time scale is.
      elapsed_ += Time::unscaledDeltaTime;
      std::string mode = Mode();
      if (mode == "skip" && elapsed_ >= kSkipAfterSeconds) {
        Finish(false);
        return;
      }
      float left = videoSeconds - elapsed_;
      if (left > 0) {
        // With 4 seconds configured and 1.2 elapsed, 2.8 are left and the text reads "3".
        if (countdownText) countdownText->text = std::to_string(static_cast<int>(std::ceil(left)));
        return;
      }
      rewardSent_ = true;
      if (handlers_.rewarded) handlers_.rewarded();
      if (mode != "screen") {
        Finish(true);
        return;
      }
      state_ = State::Ended;
      // The timer is used again, now to measure how long the finished video stays up.
      elapsed_ = 0;
      if (countdownText) countdownText->text = "Reward earned";
      return;
    }
    case State::Ended:
      elapsed_ += Time::unscaledDeltaTime;
      if (elapsed_ >= kCloseAfterEndSeconds) Finish(true);
      return;
  }
}

// Initialising this constant performs the registration. The strings are the names the type, its
// fields and its methods are registered under, so renaming one affects data that uses it.
static const bool kAdvertStandInRegistered =
    RegisterComponent<AdvertStandIn>("AdvertStandIn", [](FieldList<AdvertStandIn>& f) {
      f.Add("videoSeconds", &AdvertStandIn::videoSeconds);
      f.Add("overlay", &AdvertStandIn::overlay);
      f.Add("countdownText", &AdvertStandIn::countdownText);
      f.Add("consentPanel", &AdvertStandIn::consentPanel);
      f.Add("closeButton", &AdvertStandIn::closeButton);
      f.Add("consentKey", &AdvertStandIn::consentKey);
      f.Method("OnCloseButton", &AdvertStandIn::OnCloseButton);
      f.Method("OnConsentAccept", &AdvertStandIn::OnConsentAccept);
      f.Method("OnConsentDecline", &AdvertStandIn::OnConsentDecline);
    });

}  // namespace zorbly
