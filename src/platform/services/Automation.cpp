/*
 * Holds the link between a running game and the script that drives it: the game stores callbacks
 * and actions, and the driver asks for answers, dumps or operations. Everything sits in one
 * process-wide State, reached through S(). FillDump combines the driver's values with those of the
 * providers. Exceptions derived from std::exception that a provider throws are logged here and do
 * not reach the driver.
 */
#include "platform/services/Automation.h"

#include <utility>
#include <vector>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Memory.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/TrustedClock.h"
#include "platform/time/Time.h"

namespace zorbly::Automation {
namespace {

// The initial values are the start state that Reset returns to. Ids begin at 1 because
// AddDumpProvider uses 0 for "not added".
struct State {
  std::vector<std::pair<int, std::function<void(Json&)>>> dumpProviders;
  int nextId = 1;
  std::function<std::string()> page;
  std::function<std::vector<std::string>()> popups;
  std::function<TextList()> texts;
  bool autoplay = false;
  bool scripted = false;
  std::string ads;
  std::vector<std::string> referenceAddresses;
  std::vector<std::pair<std::string, Action>> actions;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

int AddDumpProvider(std::function<void(Json& out)> provider) {
  if (!provider) return 0;
  int id = S().nextId++;
  S().dumpProviders.emplace_back(id, std::move(provider));
  return id;
}

// An id that is not in the list, 0 included, has no effect.
void RemoveDumpProvider(int id) {
  auto& v = S().dumpProviders;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      v.erase(it);
      // Leaves at once, since erase has invalidated the iterator; ids are unique within the list,
      // so there is no second match.
      return;
    }
}

void SetPageProvider(std::function<std::string()> provider) { S().page = std::move(provider); }
bool HasPageProvider() { return static_cast<bool>(S().page); }

namespace {
// A provider's answer; an empty one when there is none or it throws (logged).
template <class R>
R Ask(const std::function<R()>& provider, const char* what) {
  // The braces give the empty value of R: an empty string for the page, an empty list for popups
  // and texts.
  if (!provider) return {};
  try {
    return provider();
  } catch (const std::exception& e) {
    Log::Error(std::string("automation: the ") + what + " provider failed: " + e.what());
    return {};
  }
}
}  // namespace

std::string CurrentPage() { return Ask(S().page, "page"); }

void SetPopupsProvider(std::function<std::vector<std::string>()> provider) { S().popups = std::move(provider); }
bool HasPopupsProvider() { return static_cast<bool>(S().popups); }

std::vector<std::string> OpenPopups() { return Ask(S().popups, "popups"); }

void SetTextsProvider(std::function<TextList()> provider) { S().texts = std::move(provider); }
bool HasTextsProvider() { return static_cast<bool>(S().texts); }

TextList VisibleTexts() { return Ask(S().texts, "texts"); }

// Writes in three steps: the driver's keys, then the dump providers in the order added, then page,
// popups and texts where no provider has set them. A later provider can thus replace what an
// earlier one wrote.
void FillDump(Json& out) {
  if (!out.is_object()) out = Json::object();
  out["frame"] = Time::frameCount;
  out["time"] = Time::time;
  out["timeScale"] = Time::timeScale;
  out["deviceTime"] = DeviceClock::Now();
  out["trustedTime"] = TrustedClock::Now();
  out["heapBytes"] = Memory::HeapBytesInUse();
  out["residentBytes"] = Memory::ResidentBytes();
  // A copy: a provider may add or remove providers.
  auto providers = S().dumpProviders;
  for (auto& p : providers) {
    // A failing provider does not stop the others, and keys it wrote before throwing stay in the
    // dump.
    try {
      p.second(out);
    } catch (const std::exception& e) {
      Log::Error(std::string("automation: a dump provider failed: ") + e.what());
    }
    if (!out.is_object()) out = Json::object();  // a provider that replaced the object
  }
  // The key is tested first so that a dump provider's own "page" wins; without a page provider the
  // key is left out rather than written empty.
  if (!out.contains("page") && S().page) out["page"] = CurrentPage();
  if (!out.contains("popups") && S().popups) {
    Json names = Json::array();
    for (auto& n : OpenPopups()) names.push_back(std::move(n));
    out["popups"] = std::move(names);
  }
  if (!out.contains("texts") && S().texts) {
    // One member per path; a second text under the same path keeps the first.
    Json texts = Json::object();
    for (auto& [path, text] : VisibleTexts())
      if (!texts.contains(path)) texts[path] = text;
    out["texts"] = std::move(texts);
  }
}

bool autoplay() { return S().autoplay; }
void SetAutoplay(bool on) { S().autoplay = on; }
const std::string& adsPolicy() { return S().ads; }
void SetAdsPolicy(std::string policy) { S().ads = std::move(policy); }
bool scripted() { return S().scripted; }
void SetScripted(bool on) { S().scripted = on; }

const std::vector<std::string>& referenceAddresses() { return S().referenceAddresses; }
void SetReferenceAddresses(std::vector<std::string> urls) { S().referenceAddresses = std::move(urls); }

// Keeps at most one action per name. A new function replaces the old one, an empty one removes it,
// and an empty one for an unknown name does nothing.
void SetAction(const std::string& name, Action action) {
  auto& v = S().actions;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == name) {
      if (action) it->second = std::move(action);
      else v.erase(it);
      return;
    }
  if (action) v.emplace_back(name, std::move(action));
}

bool RunAction(const std::string& name, const std::string& arg, std::string& error) {
  for (auto& [n, action] : S().actions)
    if (n == name) return action(arg, error);
  error = "the game offers no '" + name + "' here";
  return false;
}

// Numbering starts at 1 again, so ids handed out earlier no longer identify their providers.
void Reset() { S() = State{}; }

}  // namespace zorbly::Automation
