#include "levels/LevelData.h"

#include "platform/io/Random.h"

namespace zorbly {
namespace {

// Layer numbers are 1-based; 0 and below mean "no layer". Computed without `n - 1` on
// INT_MIN, which a hostile file could otherwise reach.
int ToTemplateIndex(int layerNumber) { return layerNumber <= 0 ? -1 : layerNumber - 1; }

int Pick(const std::vector<int>& v) { return v[static_cast<size_t>(Random::Range(0, static_cast<int>(v.size())))]; }

}  // namespace

LevelData::LevelData(std::string _name, std::vector<int> _layers) : name(std::move(_name)), layers(std::move(_layers)) {}

LevelData::LevelData(std::string _name, const std::vector<LayerStruct>& slots) : name(std::move(_name)) {
  if (slots.empty()) {
    endlesLayers.emplace();
    return;
  }
  layers.reserve(slots.size() - 1);
  for (size_t i = 0; i + 1 < slots.size(); ++i) {
    // The reader refuses files with an empty opening slot; a slot built in code is skipped.
    if (!slots[i].layers.empty()) layers.push_back(Pick(slots[i].layers));
  }
  endlesLayers = slots.back().layers;
}

int LevelData::GetNextLevel(int currentIndex) const {
  if (currentIndex >= 0 && static_cast<size_t>(currentIndex) < layers.size())
    return ToTemplateIndex(layers[static_cast<size_t>(currentIndex)]);
  if (endlesLayers && !endlesLayers->empty()) return ToTemplateIndex(Pick(*endlesLayers));
  return -1;
}

}  // namespace zorbly
