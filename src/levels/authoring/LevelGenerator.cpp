/*
 * Keeps the level being edited as two lists, plain and endless, and shows it through the preview
 * loader. Reading a file fills one list and empties the other; the two list-based previews build a
 * temporary LevelData from what the lists hold, and the save methods write the lists, not what
 * stands in the scene. A preview that goes ahead clears the tagged layers first, since the preview
 * loader adds to what is there.
 */
#include "levels/authoring/LevelGenerator.h"

#include "levels/LevelFile.h"
#include "levels/authoring/LevelLoaderPreview.h"
#include "levels/authoring/LevelReading.h"
#include "platform/io/Log.h"
#include "platform/scene/Scene.h"

namespace zorbly {

// On a nullptr result both lists keep what they held.
std::shared_ptr<LevelData> LevelGenerator::GetLevelDataFromString(const std::string& level) {
  RawLevel raw = ReadRawLevel(level);
  switch (raw.status) {
    case RawLevel::Status::Unreadable:
      Log::Error("The level " + level + " couldn't be loaded");
      return nullptr;
    case RawLevel::Status::NotAnObject:
    case RawLevel::Status::InvalidEndless:
      Log::Error("The level input is wrong!");
      return nullptr;
    case RawLevel::Status::NoText:
      Log::Error("The level is inexistent or the json is incorrect");
      break;  // carries on with the empty object: a plain level without layers
    case RawLevel::Status::Ok:
      break;
  }
  if (raw.endless) {
    layersInstantiated.clear();
    endlessList = raw.slots;
    // The opening is drawn into the new LevelData only; endlessList keeps every choice, so a later
    // SaveEndless writes the full slots.
    return std::make_shared<LevelData>(raw.name, endlessList);
  }
  endlessList.clear();
  layersInstantiated = raw.layers;
  return std::make_shared<LevelData>(raw.name, layersInstantiated);
}

void LevelGenerator::Generate(const std::string& level) {
  // Comes before the read, so a level that fails to load leaves no tagged layers on show.
  Clear();
  std::shared_ptr<LevelData> data = GetLevelDataFromString(level);
  if (data && levelLoader) levelLoader->LoadLevel(*data, topToBottom);
}

void LevelGenerator::GenerateWithCurrentList() {
  // An empty list returns before Clear, so the layers on show stay.
  if (layersInstantiated.empty()) return;
  Clear();
  LevelData data("SomeName", layersInstantiated);
  if (levelLoader) levelLoader->LoadLevel(data, topToBottom);
}

void LevelGenerator::GenerateEndlessWithCurrentList() {
  if (endlessList.empty()) return;
  Clear();
  LevelData data("SomeName", endlessList);  // a fresh opening draw; the pool is not shown
  if (levelLoader) levelLoader->LoadLevel(data, topToBottom);
}

void LevelGenerator::Refresh() {
  Scene* s = gameObject ? gameObject->scene() : nullptr;
  if (!s) return;
  for (GameObject* g : s->FindGameObjectsWithTag("layer")) Log::Info(g->name);
}

void LevelGenerator::Clear() {
  Scene* s = gameObject ? gameObject->scene() : nullptr;
  if (!s) return;
  // Held weakly: a layer nested in another goes with its parent and must not be hit twice.
  std::vector<Ref<GameObject>> layers;
  for (GameObject* g : s->FindGameObjectsWithTag("layer")) layers.emplace_back(g);
  // Destroyed immediately, so the old layers are gone before the caller places new ones in the
  // same call.
  for (const Ref<GameObject>& g : layers)
    if (g) s->DestroyImmediate(g.get());
}

// The one string serves as file name and as the "Name" member. The result is dropped, so a failure
// shows only in the log.
void LevelGenerator::Save(const std::string& level) { SaveLevelFile(level, layersInstantiated); }

void LevelGenerator::SaveEndless(const std::string& level) { SaveEndlessLevelFile(level, endlessList); }

std::string LevelGenerator::GetJsonStringForNormalLevel(const std::string& name, const std::vector<int>& levels) {
  // The qualifier reaches the free function; without it the method would call itself.
  return ::zorbly::GetJsonStringForNormalLevel(name, levels);
}

std::string LevelGenerator::GetJsonStringForEndlessLevel(const std::string& name,
                                                         const std::vector<LayerStruct>& levels) {
  return ::zorbly::GetJsonStringForEndlessLevel(name, levels);
}

static const bool kLevelGeneratorRegistered =
    RegisterComponent<LevelGenerator>("LevelGenerator", [](FieldList<LevelGenerator>& f) {
      f.Add("layersInstantiated", &LevelGenerator::layersInstantiated);
      f.Add("levelLoader", &LevelGenerator::levelLoader);
      f.Add("topToBottom", &LevelGenerator::topToBottom);
      f.Method("Generate", &LevelGenerator::Generate);
      f.Method("GenerateWithCurrentList", &LevelGenerator::GenerateWithCurrentList);
      f.Method("GenerateEndlessWithCurrentList", &LevelGenerator::GenerateEndlessWithCurrentList);
      f.Method("Refresh", &LevelGenerator::Refresh);
      f.Method("Clear", &LevelGenerator::Clear);
      f.Method("Save", &LevelGenerator::Save);
      f.Method("SaveEndless", &LevelGenerator::SaveEndless);
    });

}  // namespace zorbly
