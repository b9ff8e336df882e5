/*
 * Reads a level file into its raw parts and a status. ReadRawLevel resolves the name to a path,
 * reads the text and passes it to ParseRawLevel, which treats missing text and broken JSON alike
 * as an empty plain level. Only a file that resolves but cannot be read skips the parser.
 */
#include "levels/authoring/LevelReading.h"

#include <filesystem>

#include "levels/LevelFile.h"
#include "platform/io/Json.h"
#include "platform/io/Resources.h"

namespace zorbly {
namespace {

// Inside the levels folder itself, not only inside the assets root, as the game's reader.
bool InsideLevelsFolder(const std::string& canonicalPath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder = fs::canonical(fs::path(Resources::Root()) / "Levels", ec);
  if (ec) return false;
  fs::path p(canonicalPath);
  // Compares whole path components, so a neighbour such as Levels2 does not pass for Levels as it
  // would with a text prefix.
  auto it = p.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++it)
    if (it == p.end() || *it != *f) return false;
  return it != p.end();
}

bool IsNumeric(const Json& v) {
  if (v.is_number()) return true;
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // At least one digit and nothing left over: " -12 " passes, while "+", "1.5" and an empty text
  // do not.
  return digits > 0 && i == s.size();
}

std::vector<int> Numbers(const Json& array, std::vector<std::string>& notNumbers) {
  std::vector<int> out;
  if (const Json::array_t* a = AsArray(array)) {
    out.reserve(a->size());
    for (const Json& v : *a) {
      // The entry is noted and still pushed below, so the numbers keep their positions in the
      // list.
      if (!IsNumeric(v)) notNumbers.push_back(DumpCompact(v));
      out.push_back(AsInt(v));
    }
  }
  return out;
}

}  // namespace

std::vector<int> RawLevel::AllNumbers() const {
  if (!endless) return layers;
  std::vector<int> out;
  for (const LayerStruct& s : slots) out.insert(out.end(), s.layers.begin(), s.layers.end());
  return out;
}

RawLevel ParseRawLevel(const std::optional<std::string>& text) {
  RawLevel r;
  std::optional<Json> parsed;
  if (text) parsed = ParseJson(*text);
  Json root = Json::object();
  if (!parsed) {
    r.status = RawLevel::Status::NoText;  // read as the empty object
  } else if (!parsed->is_object()) {
    r.status = RawLevel::Status::NotAnObject;
    return r;
  } else {
    r.status = RawLevel::Status::Ok;
    root = std::move(*parsed);
  }
  if (const Json* name = Member(root, "Name")) r.name = AsString(*name);
  const Json* endless = Member(root, "Endless");
  const Json* layers = Member(root, "Layers");
  r.endless = endless && AsBool(*endless);
  r.hasLayers = layers != nullptr;
  if (!r.endless) {
    r.layersIsList = layers && layers->is_array();
    if (layers) r.layers = Numbers(*layers, r.notNumbers);
    return r;
  }
  if (!layers || !layers->is_object() || layers->empty()) {
    r.status = RawLevel::Status::InvalidEndless;
    return r;
  }
  for (auto it = layers->begin(); it != layers->end(); ++it) r.slots.push_back(LayerStruct{Numbers(it.value(), r.notNumbers)});
  // The last slot is the pool and may be empty; with three slots only the first two are checked.
  // The slots are kept even when the status turns invalid.
  for (size_t i = 0; i + 1 < r.slots.size(); ++i)
    if (r.slots[i].layers.empty()) r.status = RawLevel::Status::InvalidEndless;
  return r;
}

std::optional<std::string> ResolveLevelPath(const std::string& level) {
  if (!IsSafeLevelName(level)) return std::nullopt;
  std::optional<std::string> path = Resources::ResolvePath("Levels/" + level, {".txt", ".json"});
  // The name check cannot see links, so the resolved path is tested as well.
  if (!path || !InsideLevelsFolder(*path)) return std::nullopt;
  return path;
}

RawLevel ReadRawLevel(const std::string& level) {
  std::optional<std::string> path = ResolveLevelPath(level);
  if (!path) return ParseRawLevel(std::nullopt);
  std::optional<std::string> text = Resources::ReadFile(*path);
  if (!text) {
    // Kept apart from NoText, because yieldsLevel accepts a missing file but not an unreadable
    // one.
    RawLevel r;
    r.status = RawLevel::Status::Unreadable;
    return r;
  }
  return ParseRawLevel(text);
}

}  // namespace zorbly
