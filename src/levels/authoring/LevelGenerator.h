#pragma once
// The level authoring component: lays a level file's layers out in the scene for inspection,
// lets the author edit the layer list, previews it again and saves it back as a level file.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/LevelData.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class LevelLoaderPreview;

class LevelGenerator : public Component {
 public:
  std::vector<int> layersInstantiated;   // the plain list being edited (1-based numbers)
  std::vector<LayerStruct> endlessList;  // the endless slots being edited, the pool last
  Ref<LevelLoaderPreview> levelLoader;
  bool topToBottom = true;

  void Generate(const std::string& level);
  void GenerateWithCurrentList();
  void GenerateEndlessWithCurrentList();
  // Logs the name of every object tagged "layer".
  void Refresh();
  // Destroys every object tagged "layer" at once.
  void Clear();
  // The game's reader, keeping what it read for editing: an endless file fills `endlessList`
  // (and empties `layersInstantiated`), a plain file the other way round.
  std::shared_ptr<LevelData> GetLevelDataFromString(const std::string& level);

  // Write "Levels/NAME.txt" under the assets root; an empty list or a name that leaves the
  // levels folder is logged and writes nothing.
  void Save(const std::string& level);
  void SaveEndless(const std::string& level);
  static std::string GetJsonStringForNormalLevel(const std::string& name, const std::vector<int>& levels);
  static std::string GetJsonStringForEndlessLevel(const std::string& name, const std::vector<LayerStruct>& levels);
};

}  // namespace zorbly
