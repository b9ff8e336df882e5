#pragma once

namespace zorbly {
// Parses the command line, runs the game or a tool, returns the process exit code.
int RunApp(int argc, char** argv);
}  // namespace zorbly
