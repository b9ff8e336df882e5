#pragma once
// The `zorbly` command line: options of a game run, or a tool (`zorbly level ...`).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorbly {

struct AppOptions {
  bool headless = false;
  std::string dataDir;    // "" = $XDG_DATA_HOME/zorbly, else ~/.local/share/zorbly
  std::string assetsDir;  // "" = searched next to the executable
  int width = 0, height = 0;  // 0 = the mode's default (450x800 windowed, 750x1334 headless)
  std::optional<uint64_t> seed;
  bool log = false;
  std::string script;  // file, "-" for stdin, "" for none
  std::optional<double> seconds;
  std::string screenshot;  // PNG written when the run ends
  std::string ads;         // "reward", "skip", "nofill" or ""
  bool autoplay = false;
  std::string scene = "main";
  // The level test scene's course and player type (--level, --player-type); "" = the scene's.
  // In the main scene, --player-type plays its endless course (or --level) from the main page.
  std::string level;
  std::string playerType;
  // Every camera clears to this colour ("#RRGGBB"), "" = the scene's own: a colour nothing
  // else draws shows which parts of the view the scene leaves uncovered.
  std::string clearColor;

  // Windowed runs on the headless clock (1/60 s a frame, no pacing), so a seeded window run
  // repeats a headless one frame for frame; headless runs always are.
  bool fixedFrames = false;
  // Runs driven by a test or a tool: headless, or given a script, --seconds or --fixed-frames.
  // Only a player's own windowed game is none of these.
  bool Automated() const { return headless || !script.empty() || seconds.has_value() || fixedFrames; }

  // Reachability checks may leave the machine in an automated run only with --online; a
  // player's windowed game always may. Otherwise only loopback addresses are requested.
  bool online = false;
  // The two reference addresses of the reachability check, in place of assets/config/network
  // (--reference-addresses URL1,URL2, else $ZORBLY_REFERENCE_ADDRESSES); empty = configured.
  std::vector<std::string> referenceAddresses;
};

struct CommandLine {
  enum class Action { Run, Help, Version, LevelTool, Error };
  Action action = Action::Run;
  AppOptions options;
  std::vector<std::string> toolArgs;  // after `level`
  std::string error;                  // for Action::Error: names the option and the problem
};

// `args` without the program name. Checks everything that can be checked before the run
// (values, the script file's presence, headless runs that would never end).
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// "URL1,URL2": exactly two http or https addresses (white space around each is dropped).
bool ParseReferenceAddresses(const std::string& text, std::vector<std::string>& out, std::string& why);

// An automated run without --online may only name loopback addresses; false with `why` (the
// address and the rule) otherwise.
bool ReferenceAddressesAllowed(const AppOptions& o, std::string& why);

// Strict number reads for options and script arguments: the whole text must be the number.
bool ParseFiniteDouble(const std::string& text, double& out);
bool ParseInt64(const std::string& text, long long& out);
bool ParseUint64(const std::string& text, uint64_t& out);

}  // namespace zorbly
