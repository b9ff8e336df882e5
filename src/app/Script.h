#pragma once
// Automation scripts: one command per line, parsed whole before the run so a mistake is
// reported before anything happens, then executed between frames by ScriptDriver.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbly {

enum class ScriptOp { Wait, Frames, Tap, Down, Up, Press, Back, Pause, Resume, Clock, Elapse, Screenshot, Dump, ExpectPage, ExpectText,
                      UntilPage, UntilPopup, Resize, NetworkCheck, OpenPage, Quit };

struct ScriptCommand {
  ScriptOp op = ScriptOp::Quit;
  int line = 0;
  long long frames = 0;       // wait, until (seconds * 60, rounded), frames
  double seconds = 0;         // wait, clock, until
  float x = 0.5f, y = 0.5f;   // tap, down: 0..1 of the screen, y up from the bottom
  int width = 0, height = 0;  // resize, in pixels
  std::string text;           // press, screenshot, dump, expect page, expect text (the path), until;
                              // network check: visible or silent
  std::string expected;       // expect text: what the text reads
};

// `until page|popup NAME` without SECONDS gives up after this long.
constexpr double kUntilDefaultSeconds = 60;

// False with `error` = "script:LINE: what was wrong" on the first bad line.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error);

// What the driver needs from the rest of the program; any member may be left empty, in which
// case the command that needs it fails with a message.
struct ScriptBackend {
  std::function<void(int& width, int& height)> screenSize;
  // Writes the last rendered frame.
  std::function<bool(const std::string& path, std::string& error)> screenshot;
  // Clicks a button through the pointer path; may step frames itself.
  std::function<bool(const std::string& name, std::string& error)> press;
  // Asks for a new screen size.
  std::function<bool(int width, int height, std::string& error)> resize;
};

// Runs a parsed script. The host calls Step() before every frame: it finishes what the last
// frame completed (screenshots, dumps, checks) and feeds input for the next one. Between two
// commands that take frames nothing else runs, so a run is repeatable frame for frame.
class ScriptDriver {
 public:
  enum class Result { RunFrame, Finished, Quit, Failed };

  ScriptDriver(std::vector<ScriptCommand> commands, ScriptBackend backend);

  // RunFrame: run one frame and call again. Finished: no commands left (call again and it
  // stays Finished). Quit: `quit` ran. Failed: error() says why (the run ends with exit 2).
  Result Step();
  const std::string& error() const { return error_; }
  int currentLine() const;  // the line of the command being run, 0 when none

 private:
  enum class Next { Done, Frames, Again, Quit, Failed };
  Next Execute(const ScriptCommand& c, long long& frames);
  Next Fail(const ScriptCommand& c, const std::string& what);

  std::vector<ScriptCommand> commands_;
  ScriptBackend backend_;
  size_t next_ = 0;
  long long pendingFrames_ = 0;
  int stage_ = 0;             // tap: 1 after the down frame
  long long untilFrames_ = 0;  // until: frames run so far waiting
  bool frameRequested_ = false;
  bool framesRan_ = false;        // a screenshot needs a rendered frame
  bool down_ = false;
  float downX_ = 0, downY_ = 0;  // where the pointer went down, in pixels
  Result final_ = Result::RunFrame;  // Quit or Failed once reached
  std::string error_;
};

}  // namespace zorbly
