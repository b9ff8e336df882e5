/*
 * Finds controller templates by listing a folder and places one, with its optional visual, into a
 * player manager's lists. PlaceOtherController checks the name, loads the controller and then the
 * visual, and writes to the manager only after these steps have succeeded, so a false return
 * leaves both lists as they were.
 */
#include "player/other/ControllerTemplates.h"

#include <algorithm>

#include "platform/io/Resources.h"
#include "platform/scene/Reflection.h"
#include "player/PlayerManager.h"

namespace zorbly {

namespace {
constexpr std::string_view kVisualSuffix = "Visual";

bool EndsWith(std::string_view s, std::string_view end) {
  // The size test comes first: for a shorter string the unsigned subtraction would wrap and substr
  // would throw.
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The template files of the folder, without folder and extension.
std::vector<std::string> TemplateFiles() {
  std::vector<std::string> out;
  for (const std::string& f : Resources::ListFiles(kOtherControllersFolder, {".json"})) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // string.
    std::string name = f.substr(f.find_last_of('/') + 1);
    // The listing asks for .json files, so the five characters cut are the extension:
    // Boomerang.json becomes Boomerang.
    out.push_back(name.substr(0, name.size() - 5));
  }
  return out;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}
}  // namespace

std::vector<std::string> OtherControllerNames() {
  std::vector<std::string> names = TemplateFiles();
  std::erase_if(names, [](const std::string& n) { return EndsWith(n, kVisualSuffix); });
  return names;
}

bool PlaceOtherController(PlayerManager& pm, PlayerType type, PlayerVisuals visual, const std::string& name,
                          std::string& why) {
  const std::vector<std::string> names = OtherControllerNames();
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    why = "no controller template \"" + name + "\" (the templates are: " + Joined(names) + ")";
    return false;
  }
  const std::string folder = std::string(kOtherControllersFolder) + "/";
  GameObject* controller = LoadPrefab(folder + name);
  BasePlayer* player = controller ? controller->GetComponent<BasePlayer>() : nullptr;
  if (!player) {
    why = "the template \"" + name + "\" " + (controller ? "carries no controller" : "does not load");
    return false;
  }
  BaseVisualPlayer* look = nullptr;
  const std::vector<std::string> files = TemplateFiles();
  const std::string visualName = name + std::string(kVisualSuffix);
  // A template without a visual file is accepted and look stays null; a visual file that exists
  // but cannot be used fails the whole placement.
  if (std::find(files.begin(), files.end(), visualName) != files.end()) {
    GameObject* v = LoadPrefab(folder + visualName);
    look = v ? v->GetComponent<BaseVisualPlayer>() : nullptr;
    if (!look) {
      why = "the visual template \"" + visualName + "\" " + (v ? "carries no visual" : "does not load");
      return false;
    }
  }
  auto at = static_cast<size_t>(type);
  // The enum value is the index, so a list of 2 grows to 5 for type 4. A list that is already long
  // enough keeps its size and has the slot replaced.
  if (pm.playerTypes.size() <= at) pm.playerTypes.resize(at + 1);
  pm.playerTypes[at] = player;
  if (look) {
    auto vAt = static_cast<size_t>(visual);
    if (pm.playerVisuals.size() <= vAt) pm.playerVisuals.resize(vAt + 1);
    pm.playerVisuals[vAt] = look;
  }
  return true;
}

}  // namespace zorbly
