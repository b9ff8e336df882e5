#pragma once
// `zorbly level idle-check ...`: plays shipped courses with no tap at all and reports how many
// points an untouched ball scores on each, so a course where the baskets come for free is found.
#include <string>
#include <vector>

namespace zorbly {

// `args` are the words after `level idle-check`; returns the process exit code.
int RunLevelIdleCheck(const std::vector<std::string>& args);

}  // namespace zorbly
