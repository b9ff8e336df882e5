#pragma once
// A parsed level: the course as a list of 1-based layer numbers, plus, for an endless level,
// the pool that every further layer is drawn from.
#include <optional>
#include <string>
#include <vector>

namespace zorbly {

// One endless slot: the layer numbers one of which is drawn when the level is built.
struct LayerStruct {
  std::vector<int> layers;
};

class LevelData {
 public:
  LevelData() = default;
  // Plain level: `_layers` is the whole course.
  LevelData(std::string _name, std::vector<int> _layers);
  // Endless level: every slot but the last contributes one random number to the opening
  // sequence (drawn here, once); the last slot is the pool. Empty `slots`: empty course.
  LevelData(std::string _name, const std::vector<LayerStruct>& slots);

  std::string name;
  std::vector<int> layers;                    // plain course, or the endless opening
  std::optional<std::vector<int>> endlesLayers;  // the endless pool; none for a plain level

  bool isEndless() const { return endlesLayers.has_value(); }

  // Template index (layer number - 1) for course entry `currentIndex`, a random pool entry
  // past the opening, or -1 when there is no layer there (end of course, 0 or negative entry).
  int GetNextLevel(int currentIndex) const;
};

}  // namespace zorbly
