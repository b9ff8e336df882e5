#pragma once
// What the automation driver (the `zorbly` program's --script runner) needs from the game, and
// what the game may want to know about the run. The game registers providers; the driver reads
// them for `dump FILE` and `expect page NAME`.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

namespace zorbly {

using Json = nlohmann::ordered_json;

namespace Automation {

// Adds keys to a dump. Providers run in the order added, after the driver's own keys
// (`frame`, `time`, `timeScale`, `deviceTime`); a provider may overwrite a key. Returns an id for removal.
int AddDumpProvider(std::function<void(Json& out)> provider);
void RemoveDumpProvider(int id);
// The current page's name for `expect page` (and `page` in a dump when no provider set it).
// Empty function: none.
void SetPageProvider(std::function<std::string()> provider);
bool HasPageProvider();
std::string CurrentPage();  // "" without a provider

// The popups open now, by object name, for `until popup` (and `popups` in a dump when no
// provider set it). Empty function: none.
void SetPopupsProvider(std::function<std::vector<std::string>()> provider);
bool HasPopupsProvider();
std::vector<std::string> OpenPopups();  // empty without a provider

// The texts the player can read now (object path, text), for `expect text` (and `texts` in a
// dump when no provider set it). Empty function: none.
using TextList = std::vector<std::pair<std::string, std::string>>;
void SetTextsProvider(std::function<TextList()> provider);
bool HasTextsProvider();
TextList VisibleTexts();  // empty without a provider

// Fills `out` (an object) with the driver keys and then every provider's keys.
void FillDump(Json& out);

// --autoplay: the game's built-in player taps while a script waits.
bool autoplay();
void SetAutoplay(bool on);
// --ads reward|skip|nofill for the advert stand-in; "" when not given.
const std::string& adsPolicy();
void SetAdsPolicy(std::string policy);
// True while the process is driven by a script (tests and tools may want fewer pop-ups).
bool scripted();
void SetScripted(bool on);

// --reference-addresses / $ZORBLY_REFERENCE_ADDRESSES: the reachability check's addresses in
// place of the configured ones; empty when not given.
const std::vector<std::string>& referenceAddresses();
void SetReferenceAddresses(std::vector<std::string> urls);

// Operations the game lets a script start (`network check visible`): set by the component that
// performs them, empty function to remove. RunAction is false with `error` set when the
// action is unknown or refuses.
using Action = std::function<bool(const std::string& arg, std::string& error)>;
void SetAction(const std::string& name, Action action);
bool RunAction(const std::string& name, const std::string& arg, std::string& error);

// Providers, page provider and flags back to their start state (tests).
void Reset();

}  // namespace Automation
}  // namespace zorbly
