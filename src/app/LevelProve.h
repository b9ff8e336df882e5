#pragma once
// `zorbly level prove NAME...|--all`: shows that a level can be finished by searching tap
// timings against the game's own headless run of it, and writes the win as a script.
#include <string>
#include <vector>

namespace zorbly {

// `args` are the words after `level prove`; `exe` the program to start the replays with.
// Returns the process exit code.
int RunLevelProve(const std::vector<std::string>& args, const std::string& exe);

}  // namespace zorbly
