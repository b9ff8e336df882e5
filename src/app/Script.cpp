/*
 * Turns the text of an automation script into a list of checked commands, then plays that list
 * against the running game. ParseScript works out syntax, ranges and frame counts, so ScriptDriver
 * deals just with failures that depend on the game's state. Step asks Execute what the current
 * command needs (nothing more, some frames, another try after a frame, an end) and moves the
 * cursor to match. Commands that span frames keep their progress in the driver's fields between
 * calls, so Step has to be called once before each frame. Input, clocks, pages and dumps go
 * through global services, while the screen, screenshots, presses and resizing go through the
 * backend's callbacks.
 */
#include "app/Script.h"

#include <cmath>
#include <cstdio>

#include "app/CommandLine.h"
#include "platform/input/Input.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/services/Automation.h"
#include "platform/services/DeviceClock.h"
#include "platform/services/TrustedClock.h"
#include "platform/ui/UI.h"

namespace zorbly {

namespace {

// No '\n' here: ParseScript cuts the text at line breaks first. '\r' counts as white space, so the
// end of a CRLF line is trimmed away.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// Splits on runs of white space. There is no quoting, so a name with spaces can't be one word;
// commands that allow such names read the untouched rest of the line instead.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    // Trailing white space leaves i equal to start, and no empty word is added.
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

// '#' starts a comment at the start of a line or after white space, so "shot#1.png" is a name.
std::string_view StripComment(std::string_view line) {
  // The first '#' that qualifies ends the line, also inside an expected text: "expect text Title
  // Level #3" expects just "Level".
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
  return line;
}

// "\n" in an expected text stands for a line break; "\\" for a backslash.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash before another character, or at the end, stays as it is. Both characters of a
    // pair are consumed together, so a doubled backslash followed by n gives a backslash and the
    // letter n, not a line break.
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      out += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// For messages: a text on one line, in quotes.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) out += ch == '\n' ? std::string("\\n") : std::string(1, ch);
  return out + "\"";
}

// %g drops trailing zeros, so messages say "60" or "0.5" rather than "60.000000".
std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

// `expect dump` / `until dump`: what a dump would hold under KEY now, as compact JSON (a
// text as the text itself); "(none)" when no part of the game sets the key.
std::string DumpValue(const std::string& key) {
  // Builds a fresh dump on each call and looks the key up at its top level. Because a missing key
  // reads as "(none)", a script can also check that a key is absent with "expect dump KEY (none)".
  Json out = Json::object();
  Automation::FillDump(out);
  auto it = out.find(key);
  if (it == out.end()) return "(none)";
  return it->is_string() ? it->get<std::string>() : DumpCompact(*it);
}

constexpr double kMaxWaitSeconds = 1e6;  // about 11 days of frames: anything longer is a typo

}  // namespace

// All or nothing: `out` is emptied at the start and again on failure, so a caller never gets the
// commands before a bad line. Empty text, or text with just blanks and comments, succeeds with no
// commands. `error` is written on failure only.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  int lineNo = 0;
  size_t pos = 0;
  // `<=` gives the text after the last '\n' a turn too, even when it is empty. For "up\n" (size 3)
  // the first pass ends with pos at 3, and the second finds an empty line and stops.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view raw = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    std::string line = Trim(StripComment(raw));
    if (line.empty()) {
      if (nl == text.size()) break;
      continue;
    }
    // Returns false so that a caller can report and leave in one statement. The checking lambdas
    // below call it too, so after one of them returns false the error is already set.
    auto fail = [&](const std::string& what) {
      error = "script:" + std::to_string(lineNo) + ": " + what;
      out.clear();
      return false;
    };

    size_t sp = 0;
    while (sp < line.size() && !IsSpace(line[sp])) ++sp;
    std::string name = line.substr(0, sp);
    // `rest` keeps the spacing inside the arguments, for names and texts with spaces; `args` holds
    // the same words split up.
    std::string rest = Trim(std::string_view(line).substr(sp));
    std::vector<std::string> args = Words(rest);

    ScriptCommand c;
    c.line = lineNo;
    // Has to come before args[0] is read: the `||` chains below rely on it to stop before indexing
    // an empty list.
    auto count = [&](size_t n, const char* usage) -> bool {
      if (args.size() == n) return true;
      fail(name + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") +
           (usage[0] ? std::string(" (") + usage + ")" : std::string()) + ", got " + std::to_string(args.size()));
      return false;
    };
    auto number = [&](const std::string& a, double& v) -> bool {
      if (ParseFiniteDouble(a, v)) return true;
      fail(name + ": '" + a + "' is not a number");
      return false;
    };
    // With no arguments c.x and c.y keep their defaults of 0.5. The range is checked on the
    // doubles, before they are narrowed to float.
    auto point = [&]() -> bool {
      if (args.empty()) return true;  // the centre
      if (args.size() != 2) {
        fail(name + " takes no arguments or two (X Y, 0 to 1 of the screen), got " + std::to_string(args.size()));
        return false;
      }
      double x = 0, y = 0;
      if (!number(args[0], x) || !number(args[1], y)) return false;
      if (x < 0 || x > 1 || y < 0 || y > 1) {
        fail(name + ": X and Y must be between 0 and 1, got " + args[0] + " " + args[1]);
        return false;
      }
      c.x = static_cast<float>(x);
      c.y = static_cast<float>(y);
      return true;
    };
    auto textArg = [&](const char* what) -> bool {
      if (!rest.empty()) {
        c.text = rest;
        return true;
      }
      fail(name + " needs " + what);
      return false;
    };

    if (name == "wait") {
      c.op = ScriptOp::Wait;
      if (!count(1, "SECONDS") || !number(args[0], c.seconds)) return false;
      if (c.seconds < 0) return fail("wait: seconds must not be negative, got " + args[0]);
      if (c.seconds > kMaxWaitSeconds) return fail("wait: " + args[0] + " seconds is too long");
      // Time is counted in frames at 60 a second, whatever the real speed: 0.5 gives 30 frames,
      // 0.01 rounds up to 1, and 0.005 rounds down to 0. The limit above keeps the result at
      // 60,000,000 or less.
      c.frames = std::llround(c.seconds * 60.0);
    } else if (name == "frames") {
      c.op = ScriptOp::Frames;
      if (!count(1, "N")) return false;
      long long n = 0;
      if (!ParseInt64(args[0], n)) return fail("frames: '" + args[0] + "' is not a whole number");
      if (n < 0) return fail("frames: the count must not be negative, got " + args[0]);
      // The same ceiling as for wait, expressed in frames: 60,000,000.
      if (n > static_cast<long long>(kMaxWaitSeconds * 60)) return fail("frames: " + args[0] + " is too many");
      c.frames = n;
    } else if (name == "tap" || name == "down") {
      c.op = name == "tap" ? ScriptOp::Tap : ScriptOp::Down;
      if (!point()) return false;
    } else if (name == "up" || name == "back" || name == "pause" || name == "resume" || name == "quit") {
      c.op = name == "up"       ? ScriptOp::Up
             : name == "back"   ? ScriptOp::Back
             : name == "pause"  ? ScriptOp::Pause
             : name == "resume" ? ScriptOp::Resume
                                : ScriptOp::Quit;
      if (!count(0, "")) return false;
    } else if (name == "press") {
      c.op = ScriptOp::Press;
      if (!textArg("a button name")) return false;
      // Checks just the form of the name. Whether such a button exists and can be pressed is known
      // only when the command runs.
      if (!UI::IsWellFormedButtonName(c.text))
        return fail("press: \"" + c.text + "\" is not a path of object names (a part between slashes is empty)");
    } else if (name == "clock") {
      c.op = ScriptOp::Clock;
      // A negative value is accepted here, unlike for elapse: the device's date may be set back.
      if (!count(1, "SECONDS") || !number(args[0], c.seconds)) return false;
    } else if (name == "elapse") {
      c.op = ScriptOp::Elapse;
      if (!count(1, "SECONDS") || !number(args[0], c.seconds)) return false;
      if (c.seconds < 0) return fail("elapse: time only passes forward (use clock to set the device's date back)");
    } else if (name == "screenshot") {
      c.op = ScriptOp::Screenshot;
      if (!textArg("a file name")) return false;
    } else if (name == "dump") {
      c.op = ScriptOp::Dump;
      if (!textArg("a file name")) return false;
    } else if (name == "resize") {
      c.op = ScriptOp::Resize;
      if (!count(2, "W H, in pixels")) return false;
      long long w = 0, h = 0;
      // The range is tested on 64-bit values, so the casts to int below can't lose anything.
      if (!ParseInt64(args[0], w) || !ParseInt64(args[1], h) || w < 16 || h < 16 || w > 8192 || h > 8192)
        return fail("resize: W and H must be whole numbers of pixels from 16 to 8192, got " + rest);
      c.width = static_cast<int>(w);
      c.height = static_cast<int>(h);
    } else if (name == "network") {
      c.op = ScriptOp::NetworkCheck;
      if (args.size() != 2 || args[0] != "check" || (args[1] != "visible" && args[1] != "silent"))
        return fail("network: expected 'network check visible' or 'network check silent'");
      c.text = args[1];
    } else if (name == "open") {
      c.op = ScriptOp::OpenPage;
      if (!count(1, "a page name")) return false;
      c.text = args[0];
    } else if (name == "expect") {
      if (!args.empty() && args[0] == "page") {
        c.op = ScriptOp::ExpectPage;
        // `rest` is trimmed and starts with the word "page", so 4 skips exactly that word. Taking
        // the remainder rather than args[1] allows a page name with spaces.
        c.text = Trim(std::string_view(rest).substr(4));
        if (c.text.empty()) return fail("expect page needs a page name");
      } else if (!args.empty() && args[0] == "text") {
        // expect text PATH TEXT: the path is one word, the text runs to the end of the line.
        c.op = ScriptOp::ExpectText;
        std::string after = Trim(std::string_view(rest).substr(4));
        size_t cut = 0;
        while (cut < after.size() && !IsSpace(after[cut])) ++cut;
        c.text = after.substr(0, cut);
        // Trimmed first and unescaped after, so a "\n" written at either end of the expected text
        // survives as a line break.
        c.expected = Unescape(Trim(std::string_view(after).substr(cut)));
        if (c.text.empty() || c.expected.empty()) return fail("expect text needs a path and the text (expect text PATH TEXT)");
      } else if (!args.empty() && args[0] == "dump") {
        c.op = ScriptOp::ExpectDump;
        // KEY and VALUE are one word each, and VALUE is taken literally, without the escapes that
        // expect text knows.
        if (args.size() != 3) return fail("expect dump takes a key and a value (expect dump KEY VALUE)");
        c.text = args[1];
        c.expected = args[2];
      } else {
        return fail("expect: only 'expect page NAME', 'expect text PATH TEXT' and 'expect dump KEY VALUE' are known");
      }
    } else if (name == "until") {
      if (args.empty() || (args[0] != "page" && args[0] != "popup" && args[0] != "dump"))
        return fail("until: only 'until page NAME [SECONDS]', 'until popup NAME [SECONDS]' and "
                    "'until dump KEY VALUE [SECONDS]' are known");
      const bool dump = args[0] == "dump";
      c.op = dump ? ScriptOp::UntilDump : args[0] == "page" ? ScriptOp::UntilPage : ScriptOp::UntilPopup;
      // args also holds the kind word, so page and popup accept 2 or 3 words and dump accepts 3 or
      // 4. In "until dump coins 5 10" the four words make 5 the value and 10 the seconds; without
      // the 10, the 5 is still the value and the default time applies.
      const size_t names = dump ? 2 : 1;  // KEY VALUE, or NAME
      if (args.size() < 1 + names || args.size() > 2 + names)
        return fail("until " + args[0] + (dump ? " takes a key, a value" : " takes a name") +
                    " and at most a number of seconds, got " + std::to_string(args.size() - 1) +
                    (args.size() == 2 ? " argument" : " arguments"));
      c.text = args[1];
      if (dump) c.expected = args[2];
      c.seconds = kUntilDefaultSeconds;
      if (args.size() == 2 + names) {
        const std::string& s = args.back();
        if (!number(s, c.seconds)) return false;
        if (c.seconds < 0) return fail("until: seconds must not be negative, got " + s);
        if (c.seconds > kMaxWaitSeconds) return fail("until: " + s + " seconds is too long");
      }
      // The limit is a number of frames: the default of 60 seconds gives 3600. With 0 seconds the
      // condition is checked once and no frame is spent waiting.
      c.frames = std::llround(c.seconds * 60.0);
    } else {
      return fail("unknown command '" + name + "'");
    }
    out.push_back(std::move(c));
    if (nl == text.size()) break;
  }
  return true;
}

ScriptDriver::ScriptDriver(std::vector<ScriptCommand> commands, ScriptBackend backend)
    : commands_(std::move(commands)), backend_(std::move(backend)) {}

// A failed command doesn't advance next_, so after a failure this still gives its line.
int ScriptDriver::currentLine() const { return next_ < commands_.size() ? commands_[next_].line : 0; }

// Uses the same "script:LINE:" form as the parser. It only fills in the error; Step makes the
// failure permanent.
ScriptDriver::Next ScriptDriver::Fail(const ScriptCommand& c, const std::string& what) {
  error_ = "script:" + std::to_string(c.line) + ": " + what;
  return Next::Failed;
}

ScriptDriver::Result ScriptDriver::Step() {
  // RunFrame in final_ means the run hasn't ended. After Quit or Failed, further calls repeat that
  // result and execute nothing.
  if (final_ != Result::RunFrame) return final_;
  // A frame counts as run when the host calls again after being asked for one, not at the moment
  // of asking.
  if (frameRequested_) framesRan_ = true;
  frameRequested_ = false;
  // Frames still owed to an earlier command come first, so the next command starts after the last
  // of them.
  if (pendingFrames_ > 0) {
    --pendingFrames_;
    frameRequested_ = true;
    return Result::RunFrame;
  }
  // Commands that need no frame run back to back within one call, so a check directly after
  // another sees the same game state.
  while (next_ < commands_.size()) {
    const ScriptCommand& c = commands_[next_];
    long long frames = 0;
    Next n = Execute(c, frames);
    switch (n) {
      case Next::Done:
        ++next_;
        break;
      case Next::Frames:
        ++next_;
        // Zero frames, as from "wait 0", goes straight on to the next command.
        if (frames <= 0) break;
        // One frame is requested by this return and the rest are left for later calls. For "frames
        // 3" that is 2 pending, and the fourth call starts the next command.
        pendingFrames_ = frames - 1;
        frameRequested_ = true;
        return Result::RunFrame;
      // next_ stays put, so Execute gets the same command again; stage_ and untilFrames_ tell it
      // how far it had got.
      case Next::Again:  // the same command continues after one frame
        frameRequested_ = true;
        return Result::RunFrame;
      case Next::Quit:
        ++next_;
        final_ = Result::Quit;
        return final_;
      case Next::Failed:
        final_ = Result::Failed;
        return final_;
    }
  }
  // Not stored in final_: next_ stays at the end of the list, so later calls come back here by
  // themselves.
  return Result::Finished;
}

// `frames` matters only together with Next::Frames; for other results Step ignores it.
ScriptDriver::Next ScriptDriver::Execute(const ScriptCommand& c, long long& frames) {
  // Scales by the size at the moment of the command, so a position follows an earlier resize: x
  // 0.25 is pixel 200 on a screen 800 wide. Without a screenSize callback the result is 0, 0.
  auto toPixels = [&](float x, float y, float& px, float& py) {
    int w = 0, h = 0;
    if (backend_.screenSize) backend_.screenSize(w, h);
    px = x * static_cast<float>(w);
    py = y * static_cast<float>(h);
  };
  switch (c.op) {
    case ScriptOp::Wait:
    case ScriptOp::Frames:
      frames = c.frames;
      return Next::Frames;
    case ScriptOp::Tap:
      // Down for one frame, up for one frame: what a quick tap on a touch screen gives.
      if (stage_ == 0) {
        toPixels(c.x, c.y, downX_, downY_);
        Input::PointerDown(0, {downX_, downY_});
        down_ = true;
        stage_ = 1;
        return Next::Again;
      }
      // Releases at the stored pixel rather than converting again, so down and up match even if
      // the screen size changed during the frame between them.
      Input::PointerUp(0, {downX_, downY_});
      down_ = false;
      stage_ = 0;
      frames = 1;
      return Next::Frames;
    case ScriptOp::Down:
      // Overwrites the stored position on a slide too, so a later up releases where the pointer
      // was last moved.
      toPixels(c.x, c.y, downX_, downY_);
      if (down_) Input::PointerMove(0, {downX_, downY_});  // already down: slide there
      else Input::PointerDown(0, {downX_, downY_});
      down_ = true;
      frames = 1;
      return Next::Frames;
    case ScriptOp::Up:
      if (!down_) return Fail(c, "up without a pointer down");
      Input::PointerUp(0, {downX_, downY_});
      down_ = false;
      frames = 1;
      return Next::Frames;
    case ScriptOp::Press: {
      std::string why;
      // A missing callback and one that fails without a reason give the same message.
      if (!backend_.press || !backend_.press(c.text, why))
        return Fail(c, why.empty() ? "no active, interactable button " + c.text : why);
      // The press is queued now and the click fires in the input phase of the second frame.
      frames = 2;
      return Next::Frames;
    }
    case ScriptOp::Back:
      // The back key as Escape gives it: seen by the game in the next frame's input phase.
      Input::PressBack();
      frames = 1;
      return Next::Frames;
    case ScriptOp::Pause:
    case ScriptOp::Resume:
      Engine::Instance().QueueApplicationPause(c.op == ScriptOp::Pause);
      frames = 1;
      return Next::Frames;
    case ScriptOp::Clock:
      DeviceClock::Advance(c.seconds);  // the player's date only; the trusted clock ignores it
      return Next::Done;
    case ScriptOp::Elapse:
      TrustedClock::Elapse(c.seconds);
      return Next::Done;
    case ScriptOp::Screenshot: {
      // Again brings the command back after one frame, when Step has set framesRan_, so this costs
      // one extra frame at most.
      if (!framesRan_) return Next::Again;  // nothing drawn yet: draw a frame first
      std::string why;
      if (!backend_.screenshot) return Fail(c, "screenshot: this run has no display to take it from");
      if (!backend_.screenshot(c.text, why))
        return Fail(c, "screenshot " + c.text + (why.empty() ? std::string(" failed") : ": " + why));
      return Next::Done;
    }
    case ScriptOp::Dump: {
      Json out = Json::object();
      Automation::FillDump(out);
      std::string text = DumpCompact(out) + "\n";
      if (!Resources::WriteFileAtomic(c.text, text)) return Fail(c, "dump: cannot write " + c.text);
      return Next::Done;
    }
    case ScriptOp::ExpectPage: {
      // Without a page provider the check fails with its own message, so a game that reports
      // nothing isn't mistaken for one with no page open.
      if (!Automation::HasPageProvider())
        return Fail(c, "expected page " + c.text + ", but the game reports no current page");
      std::string page = Automation::CurrentPage();
      if (page != c.text) return Fail(c, "expected page " + c.text + ", the current page is " + (page.empty() ? "none" : page));
      return Next::Done;
    }
    case ScriptOp::ExpectText: {
      if (!Automation::HasTextsProvider())
        return Fail(c, "expected text " + c.text + ", but the game reports no texts");
      // Several visible texts may match the same path ending. One that reads as expected is
      // enough; the others are collected so the failure message can show what each of them reads.
      std::vector<std::string> reads;
      for (const auto& [path, text] : Automation::VisibleTexts()) {
        if (!UI::PathEndsWith(path, c.text)) continue;
        if (text == c.expected) return Next::Done;
        reads.push_back(text);
      }
      if (reads.empty()) return Fail(c, "expected text " + c.text + " to read " + Quoted(c.expected) + ", but no visible text is " + c.text);
      std::string got;
      for (const auto& r : reads) got += (got.empty() ? "" : ", ") + Quoted(r);
      return Fail(c, "expected text " + c.text + " to read " + Quoted(c.expected) + ", it reads " + got);
    }
    case ScriptOp::UntilPage:
    case ScriptOp::UntilPopup: {
      const bool page = c.op == ScriptOp::UntilPage;
      bool up = false;
      if (page) {
        // A missing page provider just counts as not up yet, so until keeps waiting where expect
        // page would fail at once.
        up = Automation::HasPageProvider() && Automation::CurrentPage() == c.text;
      } else {
        for (const auto& n : Automation::OpenPopups()) up = up || n == c.text;
      }
      if (up) {
        // The counter is shared by the until commands, so it goes back to 0 on success and on
        // timeout; otherwise the next one would start with part of its time used up.
        untilFrames_ = 0;
        return Next::Done;
      }
      // The condition is tested before the time, so it gets one last look after the final frame: a
      // limit of 60 frames means up to 61 checks.
      if (untilFrames_ >= c.frames) {
        untilFrames_ = 0;
        std::string now;
        if (page) {
          std::string p = Automation::CurrentPage();
          now = "the current page is " + (p.empty() ? std::string("none") : p);
        } else {
          for (const auto& n : Automation::OpenPopups()) now += (now.empty() ? "" : ", ") + n;
          now = "open popups: " + (now.empty() ? std::string("none") : now);
        }
        return Fail(c, std::string("until ") + (page ? "page " : "popup ") + c.text + ": not up after " +
                           Seconds(c.seconds) + " s (" + now + ")");
      }
      ++untilFrames_;
      return Next::Again;
    }
    case ScriptOp::ExpectDump: {
      std::string now = DumpValue(c.text);
      // Compared as text, so VALUE has to be spelled the way the dump prints it.
      if (now != c.expected) return Fail(c, "expected dump " + c.text + " to be " + c.expected + ", it is " + now);
      return Next::Done;
    }
    // Waits in the same way as until page, but reads the dump anew before each frame.
    case ScriptOp::UntilDump: {
      std::string now = DumpValue(c.text);
      if (now == c.expected) {
        untilFrames_ = 0;
        return Next::Done;
      }
      if (untilFrames_ >= c.frames) {
        untilFrames_ = 0;
        return Fail(c, "until dump " + c.text + " " + c.expected + ": not so after " + Seconds(c.seconds) + " s (it is " +
                           now + ")");
      }
      ++untilFrames_;
      return Next::Again;
    }
    case ScriptOp::Resize: {
      std::string why;
      if (!backend_.resize) return Fail(c, "resize: this run has no display to resize");
      if (!backend_.resize(c.width, c.height, why))
        return Fail(c, "resize " + std::to_string(c.width) + " " + std::to_string(c.height) +
                           (why.empty() ? std::string(" failed") : ": " + why));
      // A window gets its new size from the window system during the next frames.
      frames = 1;
      return Next::Frames;
    }
    case ScriptOp::NetworkCheck: {
      std::string why;
      if (!Automation::RunAction("network check", c.text, why)) return Fail(c, "network check " + c.text + ": " + why);
      return Next::Done;
    }
    case ScriptOp::OpenPage: {
      std::string why;
      if (!Automation::RunAction("open page", c.text, why)) return Fail(c, "open " + c.text + ": " + why);
      // Gives the game a frame to act on the request before the next command looks at it.
      frames = 1;
      return Next::Frames;
    }
    case ScriptOp::Quit:
      // Step makes this final, so commands after quit are parsed but not run.
      return Next::Quit;
  }
  return Next::Done;
}

}  // namespace zorbly
