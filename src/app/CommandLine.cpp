/*
 * Turns the program's arguments into a CommandLine: an action, the options, and an error text when
 * something is wrong. A leading "level" hands the remaining arguments to the level tool unparsed;
 * otherwise one loop reads the options from left to right, checks each value as it is met and
 * stops at the first mistake. Rules that join several options run after the loop, so the order of
 * options does not matter to them. The number and address parsers write their output only on
 * success, so a refused text leaves the caller's value as it was.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

#include "core/GameEnums.h"
#include "platform/scene/Math.h"
#include "platform/services/WebRequest.h"

namespace zorbly {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithPng(const std::string& s) {
  // At least one character must stand before the extension, so ".png" alone is refused while
  // "a.PNG" passes.
  if (s.size() < 5) return false;
  std::string ext = s.substr(s.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".png";
}

bool ParseSize(const std::string& text, int& w, int& h) {
  // Splits at the first x: "750x1334" gives 750 and 1334. "750x" fails on its empty second half,
  // and "7x5x3" fails because "5x3" is not a number. `w` and `h` are written only once both sides
  // are in range.
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long long a = 0, b = 0;
  if (!ParseInt64(text.substr(0, x), a) || !ParseInt64(text.substr(x + 1), b)) return false;
  // Bounds keep an offscreen surface allocatable.
  if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

bool ParseFiniteDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  // Plain decimal notation only: strtod would also take hex floats, "inf" and "nan".
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The character filter still lets through texts such as "1.2.3" or "1e"; there strtod stops
  // early and `end` falls short of the text's end. ERANGE catches values like "1e999".
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseInt64(const std::string& text, long long& out) {
  if (text.empty()) return false;
  // One leading sign is allowed, but a sign with no digit after it is refused.
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  // Checking the digits first also refuses leading spaces, which strtoll would skip without
  // complaint.
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The digit check has no length limit, so a number too long for the type is caught here:
  // 9223372036854775808 sets ERANGE.
  if (errno == ERANGE || end != text.c_str() + text.size()) return false;
  out = v;
  return true;
}

// No sign is accepted, not even a plus. The minus matters most: strtoull would take "-1" and wrap
// it round to the largest value instead of failing.
bool ParseUint64(const std::string& text, uint64_t& out) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno == ERANGE || end != text.c_str() + text.size()) return false;
  out = v;
  return true;
}

// Expects exactly two entries, trims spaces and tabs around each, and replaces `out` only when
// both pass. "A , B" gives "A" and "B".
bool ParseReferenceAddresses(const std::string& text, std::vector<std::string>& out, std::string& why) {
  std::vector<std::string> list;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t a = part.find_first_not_of(" \t");
    size_t b = part.find_last_not_of(" \t");
    // An entry that is empty or all blanks is kept as an empty string, so "A," counts as two
    // entries and its second one goes on to the address check. Without the npos test, substr would
    // throw on a blank entry.
    list.push_back(a == std::string::npos ? std::string() : part.substr(a, b - a + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (list.size() != 2) {
    why = "expected two addresses separated by a comma (URL1,URL2), got '" + text + "'";
    return false;
  }
  for (const std::string& url : list) {
    if (!WebRequests::IsAllowedURL(url)) {
      why = "'" + url + "' is not an http or https address";
      return false;
    }
  }
  out = std::move(list);
  return true;
}

// Looks only at addresses held in the options. With none given the loop has nothing to refuse and
// the result is true.
bool ReferenceAddressesAllowed(const AppOptions& o, std::string& why) {
  if (!o.Automated() || o.online) return true;
  for (const std::string& url : o.referenceAddresses) {
    if (!WebRequests::IsLoopbackURL(url)) {
      why = "'" + url + "' is not a loopback address; an automated run requests one only with --online";
      return false;
    }
  }
  return true;
}

// The literals join into one string. The list is separate from the parser's branches below, so an
// option added or renamed there has to be changed here as well.
std::string UsageText() {
  return "usage: zorbly [--headless] [--data-dir DIR] [--assets DIR] [--size WxH] [--seed N] [--log]\n"
         "              [--script FILE|-] [--seconds S] [--screenshot FILE.png] [--ads reward|skip|nofill]\n"
         "              [--autoplay] [--scene NAME] [--level NAME] [--player-type TYPE] [--controller NAME]\n"
         "              [--clear-color RRGGBB] [--fixed-frames] [--online]\n"
         "              [--reference-addresses URL1,URL2]\n"
         "       zorbly level preview NAME --out FILE.png [--seed N]\n"
         "       zorbly level search 3,12\n"
         "       zorbly level check\n"
         "       zorbly level prove NAME...|--all [--out DIR]\n"
         "       zorbly --help | --version\n"
         "\n"
         "  --headless           no window and no audio device; fixed 1/60 s frames\n"
         "                       (needs --script or --seconds, so the run ends)\n"
         "  --data-dir DIR       settings and event logs (default $XDG_DATA_HOME/zorbly,\n"
         "                       else ~/.local/share/zorbly)\n"
         "  --assets DIR         the assets folder (default: found next to the program)\n"
         "  --size WxH           screen size in pixels (window 450x800, headless 750x1334)\n"
         "  --seed N             seed the random generator; headless runs then repeat exactly\n"
         "  --log                write the log to standard error\n"
         "  --script FILE|-      run automation commands from FILE or standard input\n"
         "  --seconds S          run S seconds of frames (60 per second), at least\n"
         "  --screenshot FILE    write the last frame as a PNG when the run ends\n"
         "  --ads POLICY         advert stand-in outcome: reward, skip or nofill\n"
         "  --autoplay           the built-in player taps while the script waits\n"
         "  --scene NAME         start with assets/scenes/NAME.json (default main)\n"
         "  --level NAME         the level the level test scene lays out (Levels/NAME)\n"
         "  --player-type TYPE   the player type of the level test run (Default01 ... FlappyPlayer);\n"
         "                       in the main scene, the main page plays TYPE's endless course\n"
         "                       (or the --level named) with TYPE's controller\n"
         "  --controller NAME    the level test run's controller: the template NAME of\n"
         "                       prefabs/player/other/ (Boomerang, DoublePairs, Egyptian, ...)\n"
         "                       placed at its player type\n"
         "  --clear-color RRGGBB clear every frame to this colour, to see what the scene leaves bare\n"
         "  --fixed-frames       a window's frames take 1/60 s each, as headless (repeatable runs)\n"
         "  --online             a headless or scripted run may make reachability checks outside\n"
         "                       this machine (otherwise only 127.0.0.1 and localhost)\n"
         "  --reference-addresses URL1,URL2\n"
         "                       the reachability check's two addresses (else $ZORBLY_REFERENCE_ADDRESSES,\n"
         "                       else assets/config/network.json)\n"
         "\n"
         "Exit codes: 0 success, 1 runtime failure, 2 usage or script error.\n"
         "See docs/automation.md for the script commands.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  AppOptions& o = cl.options;
  // Returns a copy of `cl`, so a branch can fail in one return statement. Options read before the
  // mistake stay in the copy; callers have to look at the action first.
  auto fail = [&](std::string msg) {
    cl.action = CommandLine::Action::Error;
    cl.error = std::move(msg);
    return cl;
  };

  // Only the first position counts. The tool gets the arguments after the word itself: "level
  // check" passes on just "check".
  if (!args.empty() && args[0] == "level") {
    cl.action = CommandLine::Action::LevelTool;
    cl.toolArgs.assign(args.begin() + 1, args.end());
    return cl;
  }

  // A repeated option overwrites the earlier one: "--seed 1 --seed 2" leaves 2.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first equals sign, so the value may hold more of them: "--data-dir=a=b"
      // gives "a=b". `arg` is cut down to the bare name for the comparisons below.
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    // Takes the option's value from "--opt=value" or the next argument.
    auto value = [&](std::string& out) -> bool {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      // Advancing `i` keeps the loop from reading the value again as an option. The next argument
      // is taken even if it starts with a dash, which is what lets "--script -" work.
      out = args[++i];
      return true;
    };
    // True when no value was attached. "--log=" is refused too, since an empty inline value is
    // still a value.
    auto flag = [&]() -> bool { return !inlineValue; };
    std::string v;

    // Help and version return at once, so arguments to their right are not checked and the joint
    // rules at the end are skipped. A mistake to their left is still reported instead.
    if (arg == "--help" || arg == "-h") {
      cl.action = CommandLine::Action::Help;
      return cl;
    } else if (arg == "--version") {
      cl.action = CommandLine::Action::Version;
      return cl;
    } else if (arg == "--headless" || arg == "--log" || arg == "--autoplay" || arg == "--fixed-frames" ||
               arg == "--online") {
      if (!flag()) return fail(arg + " takes no value");
      if (arg == "--online") o.online = true;
      if (arg == "--fixed-frames") o.fixedFrames = true;
      if (arg == "--headless") o.headless = true;
      if (arg == "--log") o.log = true;
      if (arg == "--autoplay") o.autoplay = true;
    } else if (arg == "--data-dir" || arg == "--assets" || arg == "--scene" || arg == "--screenshot" ||
               arg == "--script" || arg == "--size" || arg == "--seed" || arg == "--seconds" || arg == "--ads" ||
               arg == "--level" || arg == "--player-type" || arg == "--controller" || arg == "--clear-color" ||
               arg == "--reference-addresses") {
      if (!value(v)) return fail(arg + " needs a value");
      // Later code relies on this: the clear colour reads the first character, and the checks
      // after the loop take an empty text to mean the option was not given.
      if (v.empty()) return fail(arg + " needs a value, got an empty text");
      if (arg == "--data-dir") {
        o.dataDir = v;
      } else if (arg == "--assets") {
        o.assetsDir = v;
      } else if (arg == "--scene") {
        o.scene = v;
      } else if (arg == "--level") {
        o.level = v;
      } else if (arg == "--player-type") {
        // `t` only proves that the name is a known player type; the options keep the text itself.
        PlayerType t;
        if (!TryParseEnum(v, t))
          return fail("--player-type: expected one of Default01, Default02, Default03, TimePlayer, LimitPlayer, "
                      "ThreePointLimit, WallToWall, HoldPlayer, FlappyPlayer, got '" + v + "'");
        o.playerType = v;
      } else if (arg == "--controller") {
        // A plain template name: no folders, nothing outside the templates' folder.
        bool plain = true;
        // Leaving out dots and slashes is what keeps the name from leading to another folder.
        for (char c : v)
          if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) plain = false;
        if (!plain) return fail("--controller: expected a template name (letters, digits, _), got '" + v + "'");
        o.controller = v;
      } else if (arg == "--screenshot") {
        if (!EndsWithPng(v)) return fail("--screenshot: the file name must end in .png, got '" + v + "'");
        o.screenshot = v;
      } else if (arg == "--script") {
        // "-" stands for standard input and skips the file test. A missing script is thus reported
        // as a usage error before a run starts.
        if (v != "-" && !IsRegularFile(v)) return fail("--script: no such file '" + v + "'");
        o.script = v;
      } else if (arg == "--size") {
        if (!ParseSize(v, o.width, o.height))
          return fail("--size: expected WxH with each between 16 and 8192 (for example 750x1334), got '" + v + "'");
      } else if (arg == "--seed") {
        uint64_t s = 0;
        if (!ParseUint64(v, s)) return fail("--seed: expected a non-negative integer, got '" + v + "'");
        o.seed = s;
      } else if (arg == "--seconds") {
        double s = 0;
        if (!ParseFiniteDouble(v, s)) return fail("--seconds: expected a number of seconds, got '" + v + "'");
        if (s < 0) return fail("--seconds: must not be negative, got '" + v + "'");
        // At 60 frames per second this limit comes to 600,000,000 frames, which still fits a
        // 32-bit signed integer.
        if (s > 1e7) return fail("--seconds: too large, got '" + v + "'");
        o.seconds = s;
      } else if (arg == "--clear-color") {
        std::string hex = v;
        // Both "FF00FF" and "#FF00FF" are accepted and stored with the hash. Seven characters then
        // means exactly six digits, so shorter or longer forms are refused before FromHex sees
        // them.
        if (hex[0] != '#') hex.insert(hex.begin(), '#');
        Color c;
        if (hex.size() != 7 || !Color::FromHex(hex.c_str(), c))
          return fail("--clear-color: expected six hexadecimal digits RRGGBB (for example FF00FF), got '" + v + "'");
        o.clearColor = hex;
      } else if (arg == "--reference-addresses") {
        std::string why;
        if (!ParseReferenceAddresses(v, o.referenceAddresses, why)) return fail("--reference-addresses: " + why);
      } else if (arg == "--ads") {
        // The comparison is exact, so "Reward" is refused.
        if (v != "reward" && v != "skip" && v != "nofill")
          return fail("--ads: expected reward, skip or nofill, got '" + v + "'");
        o.ads = v;
      }
    } else if (arg == "level") {
      // Reached when the word follows another argument, as in "--log level check". As the value of
      // an option it has already been consumed and does not arrive here.
      return fail("'level' must come first: zorbly level preview|search|check|prove ...");
    } else if (!arg.empty() && arg[0] == '-') {
      return fail("unknown option '" + arg + "'");
    } else {
      return fail("unexpected argument '" + arg + "'");
    }
  }

  // An empty scene counts as main. Waiting until the loop is over lets --scene come after
  // --controller.
  if (!o.controller.empty() && (o.scene.empty() || o.scene == "main"))
    return fail("--controller places a template in the level test scene: add --scene level_test");
  // Has to wait for the whole line too, because --online may stand to the right of the addresses
  // it permits.
  if (std::string why; !ReferenceAddressesAllowed(o, why)) return fail("--reference-addresses: " + why);
  if (o.headless && o.script.empty() && !o.seconds)
    return fail("headless runs need --script or --seconds (otherwise they would never end)");
  return cl;
}

}  // namespace zorbly
