#pragma once
// `zorbly level preview|search|check ...`: the level authoring and test tools.
#include <string>
#include <vector>

namespace zorbly {

// `args` are the words after `level`; returns the process exit code.
int RunLevelTool(const std::vector<std::string>& args);

// The assets folder a level tool reads (`explicitDir` from --assets, else the one found beside
// the program), made the resource root. When there is none it says so on stderr as
// "zorbly level TOOL: assets folder not found ..." and returns "".
std::string OpenLevelToolAssets(const std::string& tool, const std::string& explicitDir);
// Names of the level files directly under the open assets' Levels/ (.txt), sorted.
std::vector<std::string> ShippedLevelNames();

}  // namespace zorbly
