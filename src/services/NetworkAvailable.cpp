/*
 * Runs reachability checks as coroutines that fetch the first address and, when that reports an
 * error, the second. A visible check raises a pending flag and schedules a time-out; a result in
 * time lowers the flag, which keeps the time-out's popup away. A silent check uses the same fetch
 * but touches neither flag nor popups. The addresses are settled once on waking, before the script
 * action that can start either form is registered.
 */
#include "services/NetworkAvailable.h"

#include "menus/UIManager.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/Automation.h"
#include "platform/services/WebRequest.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<NetworkAvailable>("NetworkAvailable", [](FieldList<NetworkAvailable>& f) {
  f.Add("referenceAddresses", &NetworkAvailable::referenceAddresses);
  f.Add("addressesConfig", &NetworkAvailable::addressesConfig);
  f.Method("NoInternetCallbackInfoPopup", &NetworkAvailable::NoInternetCallbackInfoPopup);
});

const char* const kNoInternet = "No Internet";
const char* const kNoInternetConnection = "No Internet Connection";
const char* const kCheckConnection = "Please check your internet connection";
const char* const kOk = "Ok";

// One GET, looked at once a frame until it completes. Stopping the routine that awaits this
// abandons the request.
Routine Fetch(std::string url, std::string* error) {
  // The address is a by-value parameter, so it lives in this coroutine's frame across the wait.
  // The error goes to a string in the awaiting routine's frame; the callers take an empty one as
  // success.
  WebRequest request(url);
  co_await WaitUntil([&request] { return request.isDone(); });
  *error = request.error();
}
}  // namespace

void NetworkAvailable::Awake() {
  LoadAddresses();
  AddAutomation();
}

void NetworkAvailable::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
  if (actionSet_) Automation::SetAction("network check", nullptr);
  actionSet_ = false;
}

// Settles the list from one source, never a blend: the run's override, then the scene's own list,
// then the config asset. A scene list with a single address is kept as it is.
void NetworkAvailable::LoadAddresses() {
  if (!Automation::referenceAddresses().empty()) {
    referenceAddresses = Automation::referenceAddresses();
    return;
  }
  if (!referenceAddresses.empty() || addressesConfig.empty()) return;
  std::string why;
  auto j = LoadJsonObject(addressesConfig, &why);
  const Json* list = j ? Member(*j, "referenceAddresses") : nullptr;
  if (!list || !list->is_array()) {
    Log::Error("NetworkAvailable: config \"" + addressesConfig + "\" " + (j ? "has no referenceAddresses list" : why));
    return;
  }
  // Entries that are not strings are skipped and later ones move up: ["a", 5, "b"] makes "b" the
  // second address.
  for (const Json& a : *list)
    if (a.is_string()) referenceAddresses.push_back(a.get<std::string>());
}

const std::string& NetworkAvailable::Address(size_t index) const {
  static const std::string none;
  return index < referenceAddresses.size() ? referenceAddresses[index] : none;
}

void NetworkAvailable::PingService(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet) {
  timeOut = true;
  // The routine gets copies because the failure callback is still needed below, where it moves
  // into the member that the popup's OK reads.
  StartRoutine(FirstAddressRoutine(onCheckComplete, onNoInternet));
  Invoke(&NetworkAvailable::TimeOut, CheckTimer);
  Log::Info("TimeOut start: " + std::to_string(Time::realtimeSinceStartup));
  noInternetCallback = std::move(onNoInternet);
}

Routine NetworkAvailable::FirstAddressRoutine(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet) {
  std::string error;
  co_await Fetch(Address(0), &error);
  Log::Info(error);
  if (error.empty()) {
    timeOut = false;
    if (onCheckComplete) onCheckComplete();
  } else {
    // The flag stays raised, because both addresses share one deadline: if the first fails after 2
    // seconds, about 3 of the 5 are left.
    StartRoutine(SecondAddressRoutine(std::move(onCheckComplete), std::move(onNoInternet)));
  }
}

Routine NetworkAvailable::SecondAddressRoutine(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet) {
  std::string error;
  co_await Fetch(Address(1), &error);
  Log::Info(error);
  if (error.empty()) {
    timeOut = false;
    if (onCheckComplete) onCheckComplete();
    co_return;
  }
  // Lowered before the popup opens, so that the scheduled TimeOut does not open another. The
  // caller's failure callback waits for the player's OK.
  timeOut = false;
  if (onNoInternet) noInternetCallback = onNoInternet;
  Ref<NetworkAvailable> self(this);
  // The popup's OK runs this in place of closing it: it closes the popup first (a popup with an
  // OK callback would otherwise stay up over the page for good), then the failure call, which
  // may open a popup of its own.
  ShowPopup(kNoInternet, kCheckConnection, [self] {
    if (UIManager* ui = UIManager::Instance()) ui->CloseInformationPopup();
    if (NetworkAvailable* n = self.get()) n->NoInternetCallbackInfoPopup();
  });
}

void NetworkAvailable::TimeOut() {
  if (timeOut) {
    ShowPopup(kNoInternetConnection, kCheckConnection, nullptr);
    timeOut = false;
  }
  // Whatever is still running here is over: the visible check's requests and any silent
  // check another caller started on this component.
  StopAllRoutines();
}

void NetworkAvailable::NoInternetCallbackInfoPopup() {
  if (noInternetCallback) noInternetCallback();
}

void NetworkAvailable::SilentPingService(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet) {
  StartRoutine(SilentCheck(std::move(onCheckComplete), std::move(onNoInternet)));
}

// Reports through the callbacks alone and sets no deadline. If a visible check's TimeOut stops it,
// neither callback runs, so a caller can't count on an answer.
Routine NetworkAvailable::SilentCheck(OnCheckCompelte onCheckComplete, OnCheckCompelte onNoInternet) {
  std::string error;
  co_await Fetch(Address(0), &error);
  if (!error.empty()) {
    error.clear();
    co_await Fetch(Address(1), &error);
  }
  if (error.empty()) {
    if (onCheckComplete) onCheckComplete();
  } else if (onNoInternet) {
    onNoInternet();
  }
}

void NetworkAvailable::ShowPopup(const std::string& title, const std::string& text, std::function<void()> onOk) {
  askedPopups_.push_back({title, text, kOk});
  if (UIManager* ui = UIManager::Instance()) ui->OpenInformationPopup(title, text, kOk, std::move(onOk));
  else Log::Error("NetworkAvailable: no page manager to show \"" + title + "\"");
}

void NetworkAvailable::AddAutomation() {
  if (!dumpProvider_) {
    dumpProvider_ = Automation::AddDumpProvider([this](Json& out) {
      Json checks = Json::array();
      for (const ScriptCheck& c : scriptChecks_) checks.push_back({{"form", c.form}, {"outcome", c.outcome}});
      Json popups = Json::array();
      for (const AskedPopup& p : askedPopups_)
        popups.push_back({{"title", p.title}, {"text", p.text}, {"button", p.button}});
      out["network"] = {{"timeOut", timeOut},
                        {"addresses", referenceAddresses},
                        {"checks", checks},
                        {"popupsAsked", popups}};
    });
  }
  // `network check visible|silent` in a script: a check whose outcome the dump reports.
  Ref<NetworkAvailable> self(this);
  Automation::SetAction("network check", [self](const std::string& form, std::string& error) {
    NetworkAvailable* n = self.get();
    if (!n) {
      error = "the reachability check is gone";
      return false;
    }
    // The callbacks keep an index, not a reference, since a later check can make the vector
    // reallocate. With two checks on record the new one gets index 2 and reads "pending" until a
    // callback writes its outcome.
    size_t index = n->scriptChecks_.size();
    n->scriptChecks_.push_back({form});
    auto outcome = [self, index](const char* what) {
      return [self, index, what] {
        if (NetworkAvailable* m = self.get(); m && index < m->scriptChecks_.size())
          m->scriptChecks_[index].outcome = what;
      };
    };
    // Any word other than "visible" runs the silent form. Returning true says that the check was
    // started, not how it ended.
    if (form == "visible") n->PingService(outcome("online"), outcome("offline"));
    else n->SilentPingService(outcome("online"), outcome("offline"));
    return true;
  });
  actionSet_ = true;
}

}  // namespace zorbly
