#include "app/App.h"

namespace zorbly {
int RunApp(int, char**) { return 0; }
}  // namespace zorbly
