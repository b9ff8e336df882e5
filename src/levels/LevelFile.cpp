/*
 * Turns level files into LevelData and level numbers back into files, keeping no state between
 * calls. A read goes through the name check, path resolution, the folder check and the file read,
 * and then parses; when no usable text comes out of that, parsing goes on with an empty object,
 * which yields a plain level without layers. A write builds the JSON text first and passes the
 * same name and folder checks before the file is replaced.
 */
#include "levels/LevelFile.h"

#include <filesystem>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"

namespace zorbly {
namespace {

const char* const kLevelsFolder = "Levels";

std::string InexistentMessage(const std::string& level) {
  return "The level is inexistent or the json is incorrect " + level;
}

// Inside the levels folder itself, not just inside the assets root: a link in Levels/ that
// points at another asset folder is refused too.
bool IsInsideLevelsFolder(const std::string& canonicalPath) {
  namespace fs = std::filesystem;
  // With the error code, a missing levels folder ends in a refusal here instead of an exception.
  std::error_code ec;
  fs::path folder = fs::canonical(fs::path(Resources::Root()) / kLevelsFolder, ec);
  if (ec) return false;
  fs::path p(canonicalPath);
  // Compared component by component, not as text: a sibling such as "Levels2" shares the prefix
  // "Levels" but differs as a path component.
  auto it = p.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++it)
    if (it == p.end() || *it != *f) return false;
  // The folder itself is no level: something must follow it.
  return it != p.end();
}

// Anything but an array gives an empty list. Numbers are not range checked here; a 0 or a negative
// one stays in the course, where LevelData::GetNextLevel answers -1 for it.
std::vector<int> ReadNumbers(const Json& array) {
  std::vector<int> out;
  if (const Json::array_t* a = AsArray(array)) {
    out.reserve(a->size());
    for (const Json& v : *a) out.push_back(AsInt(v));
  }
  return out;
}

// Endless files need at least one member, and every member but the pool needs a number
// (a member that is not an array holds none).
std::optional<std::vector<LayerStruct>> ReadSlots(const Json* layers) {
  if (!layers || !layers->is_object() || layers->empty()) return std::nullopt;
  std::vector<LayerStruct> slots;
  slots.reserve(layers->size());
  // Keys are ignored: the order of iteration decides, and the member met last becomes the pool.
  for (auto it = layers->begin(); it != layers->end(); ++it) slots.push_back(LayerStruct{ReadNumbers(it.value())});
  // Stops one short of the end, so the pool may be empty; with three slots, 0 and 1 are checked.
  // LevelData draws one number from each of these, which needs at least one to pick from.
  for (size_t i = 0; i + 1 < slots.size(); ++i)
    if (slots[i].layers.empty()) return std::nullopt;
  return slots;
}

bool Save(const std::string& name, const std::string& text) {
  std::optional<std::string> path;
  if (IsSafeLevelName(name)) path = Resources::ResolveForWrite(std::string(kLevelsFolder) + "/" + name + ".txt", ".txt");
  if (path && !IsInsideLevelsFolder(*path)) path.reset();
  if (!path) {
    Log::Error(InexistentMessage(name));
    return false;
  }
  if (!Resources::WriteFileAtomic(*path, text)) return false;
  Log::Info("The level has been saved successfully");
  return true;
}

}  // namespace

// Tests each part between slashes as a whole: "a/../b" is refused, "a..b" passes.
bool IsSafeLevelName(std::string_view level) {
  if (level.empty() || level.front() == '/') return false;
  if (level.find('\\') != std::string_view::npos || level.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // With <= a name ending in a slash gets one more turn on an empty part, and start = end + 1 then
  // ends the loop.
  while (start <= level.size()) {
    size_t end = level.find('/', start);
    if (end == std::string_view::npos) end = level.size();
    if (level.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::shared_ptr<LevelData> ParseLevelData(const std::optional<std::string>& text, const std::string& level) {
  Json root = Json::object();
  std::optional<Json> parsed;
  std::string parseError;
  if (text) parsed = ParseJson(*text, &parseError);
  if (!parsed) {
    Log::Error(InexistentMessage(level));
  } else if (parsed->is_object()) {
    root = std::move(*parsed);
  } else {
    // Valid JSON of another kind, such as [1,2], is refused outright, unlike text that does not
    // parse.
    Log::Error("The level input is wrong!");
    return nullptr;
  }

  const Json* name = Member(root, "Name");
  std::string levelName = name ? AsString(*name) : std::string();
  const Json* endless = Member(root, "Endless");
  const Json* layers = Member(root, "Layers");
  if (endless && AsBool(*endless)) {
    std::optional<std::vector<LayerStruct>> slots = ReadSlots(layers);
    if (!slots) {
      Log::Error("The level input is wrong!");
      return nullptr;
    }
    return std::make_shared<LevelData>(std::move(levelName), *slots);
  }
  return std::make_shared<LevelData>(std::move(levelName), layers ? ReadNumbers(*layers) : std::vector<int>{});
}

std::shared_ptr<LevelData> GetLevelDataFromString(const std::string& level) {
  std::optional<std::string> text;
  if (IsSafeLevelName(level)) {
    std::optional<std::string> path = Resources::ResolvePath(std::string(kLevelsFolder) + "/" + level, {".txt", ".json"});
    if (path && IsInsideLevelsFolder(*path)) {
      text = Resources::ReadFile(*path);
      // The file is there but could not be read: not the same as a missing level.
      if (!text) {
        Log::Error("The level " + level + " couldn't be loaded");
        return nullptr;
      }
    }
  }
  return ParseLevelData(text, level);
}

std::string GetJsonStringForNormalLevel(const std::string& name, const std::vector<int>& levels) {
  Json j = Json::object();
  j["Name"] = name;
  j["Endless"] = false;
  j["Layers"] = Json::array();
  for (int n : levels) j["Layers"].push_back(n);
  return DumpCompact(j);
}

std::string GetJsonStringForEndlessLevel(const std::string& name, const std::vector<LayerStruct>& levels) {
  Json j = Json::object();
  j["Name"] = name;
  j["Endless"] = true;
  Json slots = Json::object();
  for (size_t i = 0; i < levels.size(); ++i) {
    Json numbers = Json::array();
    for (int n : levels[i].layers) numbers.push_back(n);
    slots[std::to_string(i)] = std::move(numbers);
  }
  j["Layers"] = std::move(slots);
  return DumpCompact(j);
}

bool SaveLevelFile(const std::string& name, const std::vector<int>& levels) {
  // Refused before Save is reached, so an empty list cannot replace an existing file.
  if (levels.empty()) {
    Log::Error("The layer list is empty");
    return false;
  }
  return Save(name, GetJsonStringForNormalLevel(name, levels));
}

bool SaveEndlessLevelFile(const std::string& name, const std::vector<LayerStruct>& levels) {
  if (levels.empty()) {
    Log::Error("The layer list is empty");
    return false;
  }
  return Save(name, GetJsonStringForEndlessLevel(name, levels));
}

}  // namespace zorbly
