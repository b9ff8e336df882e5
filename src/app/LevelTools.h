#pragma once
// `zorbly level preview|search|check ...`: the level authoring and test tools.
#include <string>
#include <vector>

namespace zorbly {

// `args` are the words after `level`; returns the process exit code.
int RunLevelTool(const std::vector<std::string>& args);

}  // namespace zorbly
