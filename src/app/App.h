#pragma once
// The `zorbly` program. RunApp is the whole of main(); hosts that own the loop (a browser's
// main-loop callback) use StartApp / AppFrame / FinishApp instead.
#include <string>
#include <vector>

namespace zorbly {

// Parses the command line, runs the game or a tool, returns the process exit code.
int RunApp(int argc, char** argv);

// Sets the run up. Returns -1 when frames are to be run, else the exit code (help, version,
// a tool, a usage error, a start-up failure), in which case nothing is left to tear down.
int StartApp(int argc, char** argv);
// One iteration: the script's work between frames, one Engine frame, pacing when windowed.
// False once the run is over (then call FinishApp).
bool AppFrame();
// Final screenshot, teardown; returns the exit code.
int FinishApp();

// The assets folder for a run: `explicitDir` when given, else the first folder holding
// scenes/ among $ZORBLY_ASSETS, <exeDir>/assets, <exeDir>/../assets, <exeDir>/../../assets,
// <exeDir>/../share/zorbly/assets and ./assets. "" when none is found.
std::string FindAssetsDir(const std::string& explicitDir, const std::string& exeDir);
// --data-dir, else $XDG_DATA_HOME/zorbly, else $HOME/.local/share/zorbly ("" without HOME).
std::string DefaultDataDir();

}  // namespace zorbly
