#pragma once
// Lays out every layer of a level at once through a LevelLoader's templates and placement,
// without streaming (authoring and test scenes, the preview tool).
#include <memory>
#include <string>

#include "platform/scene/Reflection.h"

namespace zorbly {

class LevelData;
class LevelLoader;

class LevelLoaderPreview : public Component {
 public:
  Ref<LevelLoader> levelLoader;

  // Reads the file with the loader's reader; nothing happens when no level comes back.
  void LoadLevel(const std::string& level, bool topToBottom);
  // Places the level's `layers` in order from the loader's far edge 0; numbers that name no
  // template are skipped without a message. Existing layers stay, and the loader's level is
  // not set, so nothing streams afterwards. Returns how many layers were placed.
  int LoadLevel(const LevelData& leveldata, bool topToBottom);
};

}  // namespace zorbly
