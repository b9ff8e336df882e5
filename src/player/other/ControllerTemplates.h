#pragma once
// Controller templates that scene data does not list: the ones under prefabs/player/other/,
// placed into a player manager by name (the level test scene's --controller).
#include <string>
#include <vector>

#include "core/GameEnums.h"

namespace zorbly {

class PlayerManager;

// The folder of the templates, and the names found there (file names without ".json"; a
// template's optional visual, NAME + "Visual", is not listed as a name of its own).
inline constexpr const char* kOtherControllersFolder = "prefabs/player/other";
std::vector<std::string> OtherControllerNames();

// Puts the template NAME at `type` in the manager's controller list and, when NAME comes with
// a visual template (NAME + "Visual"), that visual at `visual` in its visual list. Before the
// manager has created a controller of that type. False, with the reason, when there is no such
// template or it carries no controller; the manager is then unchanged.
bool PlaceOtherController(PlayerManager& pm, PlayerType type, PlayerVisuals visual, const std::string& name,
                          std::string& why);

}  // namespace zorbly
