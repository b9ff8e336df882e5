#include "app/LevelTools.h"

#include <cstdio>

namespace zorbly {

int RunLevelTool(const std::vector<std::string>& args) {
  (void)args;
  std::fputs("zorbly: level tools are not built yet\n", stderr);
  return 1;
}

}  // namespace zorbly
