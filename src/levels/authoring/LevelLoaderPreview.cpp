/*
 * Places a whole level in one pass by driving another component, the LevelLoader, whose direction,
 * far edge and layer list it changes as it goes.
 */
#include "levels/authoring/LevelLoaderPreview.h"

#include <cmath>

#include "levels/LevelLoader.h"
#include "platform/io/Log.h"

namespace zorbly {

void LevelLoaderPreview::LoadLevel(const std::string& level, bool topToBottom) {
  std::shared_ptr<LevelData> data = LevelLoader::GetLevelDataFromString(level);
  if (data) LoadLevel(*data, topToBottom);
}

int LevelLoaderPreview::LoadLevel(const LevelData& leveldata, bool topToBottom) {
  LevelLoader* loader = levelLoader.get();
  if (!loader) {
    Log::Error("LevelLoaderPreview: no level loader");
    return 0;
  }
  loader->layerCount = 0;
  loader->bottomPosition = 0;
  // As the loader's own load: a direction of 0 would stack every layer in one place.
  if (!(std::fabs(loader->directionSetter) > 0) || !std::isfinite(loader->directionSetter)) loader->directionSetter = 1;
  if ((topToBottom && loader->directionSetter > 0) || (!topToBottom && loader->directionSetter < 0))
    loader->directionSetter = -loader->directionSetter;
  const long long count = static_cast<long long>(loader->Layers.size());
  int placed = 0;
  for (int number : leveldata.layers) {
    // The lower bound also keeps number - 1 from going below 0. With three templates, the list 1,
    // 4, 0, 3 asks for indexes 0 and 2.
    if (number < 1 || number > count) continue;
    size_t before = loader->instantiatedObjects.size();
    loader->CreateLayer(number - 1);
    ++loader->layerCount;
    // CreateLayer returns nothing, so a longer list is the sign of success; a template that is
    // missing or has no size is not counted.
    placed += loader->instantiatedObjects.size() > before ? 1 : 0;
  }
  return placed;
}

static const bool kLevelLoaderPreviewRegistered =
    RegisterComponent<LevelLoaderPreview>("LevelLoaderPreview", [](FieldList<LevelLoaderPreview>& f) {
      f.Add("levelLoader", &LevelLoaderPreview::levelLoader);
    });

}  // namespace zorbly
