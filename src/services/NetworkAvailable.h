#pragma once
// Tells whether the device can reach the internet by fetching a well-known web page, with a
// second one as fallback. Two forms: the visible check tells the player when the device is
// offline and gives up after CheckTimer seconds; the silent check only reports to its caller.
// Requests run on the engine's web-request workers; the routines here look at them once a
// frame, so every callback runs on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class NetworkAvailable : public Component {
 public:
  using OnCheckCompelte = std::function<void()>;

  // Seconds after which a visible check gives up.
  static constexpr float CheckTimer = 5.0f;

  // ---- configured ----
  // The two reference addresses, tried in this order. When the scene gives none they come
  // from the config asset below; a run's --reference-addresses (or
  // $ZORBLY_REFERENCE_ADDRESSES) replaces both.
  std::vector<std::string> referenceAddresses;
  std::string addressesConfig = "config/network";

  // ---- state ----
  bool timeOut{};                         // a visible check is pending
  OnCheckCompelte noInternetCallback;   // the failure callback of the last visible check

  // Visible check. Either callback may be absent.
  void PingService(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet);
  // Silent check: `onCheckComplete` is required, `onNoInternet` may be absent.
  void SilentPingService(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet);
  // The silent check's routine, for callers that start it on this component themselves.
  Routine SilentCheck(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet);
  // The OK of the "No Internet" popup: the last visible check's failure callback, if set.
  void NoInternetCallbackInfoPopup();
  // CheckTimer seconds after PingService.
  void TimeOut();

  const std::string& Address(size_t index) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  Routine FirstAddressRoutine(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet);
  Routine SecondAddressRoutine(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet);
  void LoadAddresses();
  void ShowPopup(const std::string& title, const std::string& text, std::function<void()> onOk);
  void AddAutomation();

  // What a script and a dump see: the checks a script started and how each ended, and the
  // popups this component asked the page manager for.
  struct ScriptCheck {
    std::string form;
    std::string outcome = "pending";
  };
  struct AskedPopup {
    std::string title, text, button;
  };
  std::vector<ScriptCheck> scriptChecks_;
  std::vector<AskedPopup> askedPopups_;
  int dumpProvider_{};
  bool actionSet_{};
};

}  // namespace zorbly
