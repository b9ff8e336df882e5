#pragma once
// Level files: JSON text resources under "Levels/" with the members "Name", "Endless" and
// "Layers". Reading never throws; every failure is logged with a fixed message.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelData.h"

namespace zorbly {

// Reads and parses "Levels/" + level. nullptr when there is no level. A missing file, text
// that is not JSON, or a name that would leave the levels folder gives a level with no name
// and no layers.
std::shared_ptr<LevelData> GetLevelDataFromString(const std::string& level);

// The parsing half of the reader, on text already loaded (no text: as a missing file).
// `level` is used in messages only. The endless opening is drawn here.
std::shared_ptr<LevelData> ParseLevelData(const std::optional<std::string>& text, const std::string& level);

// False for names that could leave the levels folder: absolute, "..", backslashes, NUL.
bool IsSafeLevelName(std::string_view level);

// The written form: compact JSON, members "Name", "Endless", "Layers" in that order; endless
// slots keyed "0", "1", ... with the pool last.
std::string GetJsonStringForNormalLevel(const std::string& name, const std::vector<int>& levels);
std::string GetJsonStringForEndlessLevel(const std::string& name, const std::vector<LayerStruct>& levels);

// Writes "Levels/" + name + ".txt" under the assets root, replacing any existing file.
// False (logged) on an empty list, a refused name or a failed write.
bool SaveLevelFile(const std::string& name, const std::vector<int>& levels);
bool SaveEndlessLevelFile(const std::string& name, const std::vector<LayerStruct>& levels);

}  // namespace zorbly
