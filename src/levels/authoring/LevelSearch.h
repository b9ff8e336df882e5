#pragma once
// Finds which level files use given layer numbers.
#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

struct LayerFound {
  std::string layerId;               // the searched number as typed
  std::vector<std::string> levels;   // plain level files that use it
  std::vector<std::string> endless;  // endless level files that use it
  void AddToLevels(const std::string& file);   // once per file
  void AddToEndless(const std::string& file);
};

class LevelSearch : public Component {
 public:
  std::string layersToSearch;             // numbers separated by commas
  std::vector<std::string> levelFiles;    // plain level names
  std::vector<std::string> endlessFiles;  // endless level names
  std::vector<LayerFound> outFiles;

  // One LayerFound per token of `layersToSearch`, in order. A token that is not a decimal
  // integer is logged and matches nothing.
  void SearchInFiles();
  void ClearFiles();
};

}  // namespace zorbly
