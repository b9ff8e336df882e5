#pragma once
// The desktop's advert service: a pretend rewarded video drawn over the game. It sits in the
// scene with its own overlay (a full-screen panel with a countdown and a close button) and
// becomes the current advert service while it exists.
//
// How a video ends depends on the run:
// - `--ads reward`: the video plays for `videoSeconds`, counts as watched to the end and closes;
// - `--ads skip`: the viewer closes it after one second, without the reward;
// - `--ads nofill`: no video is ever fetched (every fetch fails with "No fill");
// - in a window without `--ads`: the player watches it; at the end it counts as watched and
//   closes a moment later, and the close button ends it early without the reward. The first
//   video of a data folder is preceded by a consent prompt whose answer is kept in the
//   settings store ("AdvertConsent", "True" or "False");
// - headless without `--ads`: as nofill (there is nobody to watch).
// The close button works in every case, so a script can close a video early.
#include <string>

#include "platform/scene/Reflection.h"
#include "platform/services/Adverts.h"

namespace zorbly {

class Button;
class Text;

class AdvertStandIn : public Component, public AdvertService {
 public:
  // ---- configured ----
  float videoSeconds = 4;
  Ref<GameObject> overlay;       // the video; hidden when no video plays
  Ref<Text> countdownText;       // seconds left, then "Reward earned"
  Ref<GameObject> consentPanel;  // the consent prompt, inside the overlay
  Ref<Button> closeButton;
  std::string consentKey = "AdvertConsent";

  // ---- AdvertService ----
  void SetAppKeys(const std::string& android, const std::string& ios) override;
  void RequestConsent() override;
  // The consent prompt on its own (the privacy popup's edit button); no video follows the answer.
  // Ignored while a video or a prompt is up.
  void ShowConsentPrompt() override;
  void SetHandlers(Handlers handlers) override;
  void FetchRewardedVideo() override;
  bool IsRewardedVideoReady() const override;
  void ShowRewardedVideo() override;

  // ---- buttons ----
  void OnCloseButton();
  void OnConsentAccept();
  void OnConsentDecline();

  // What the run asked for: "reward", "skip", "nofill", "screen" (a window, nobody scripted)
  // or "none" (headless, nothing asked).
  std::string Mode() const;
  bool isShowing() const { return state_ != State::Idle; }
  const std::string& androidKey() const { return androidKey_; }
  const std::string& iosKey() const { return iosKey_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class State { Idle, Consent, Starting, Playing, Ended };
  void StartVideo();
  void Finish(bool watched);
  void Answer(bool yes);

  State state_ = State::Idle;
  Handlers handlers_;
  bool fetching_ = false;
  bool ready_ = false;
  bool rewardSent_ = false;
  bool consentOnly_ = false;  // the prompt up now was asked for by itself
  float elapsed_ = 0;
  std::string androidKey_, iosKey_;
  int dumpProvider_ = 0;
};

}  // namespace zorbly
