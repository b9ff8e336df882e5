/*
 * Finds the sprites of an environment skin by name and registers the component with its
 * configurable fields, so that scene data can fill them.
 */
#include "core/PlayerSkin.h"

namespace zorbly {

std::shared_ptr<Sprite> EnvironmentSkin::GetSprite(std::string_view _name) const {
  // A linear scan with an exact match: null entries are skipped, and of two sprites with the same
  // name the earlier one wins.
  for (const auto& s : sprites)
    if (s && s->name == _name) return s;
  return nullptr;
}

// Runs during static initialisation. The strings are the keys used by the data, so renaming one
// means changing the data too.
static const bool kEnvironmentSkinRegistered =
    RegisterComponent<EnvironmentSkin>("EnvironmentSkin", [](FieldList<EnvironmentSkin>& f) {
      f.Add("WallsSkin", &EnvironmentSkin::WallsSkin);
      f.Add("ForegroundSkin", &EnvironmentSkin::ForegroundSkin);
      f.Add("MovableBgSkin", &EnvironmentSkin::MovableBgSkin);
      f.Add("BackgroundSkin", &EnvironmentSkin::BackgroundSkin);
      f.Add("AvailableVigniete", &EnvironmentSkin::AvailableVigniete);
      f.Add("WallsInFront", &EnvironmentSkin::WallsInFront);
      f.Add("iPadLeteralColor", &EnvironmentSkin::iPadLeteralColor);
      f.Add("starController", &EnvironmentSkin::starController);
      f.Add("starUIController", &EnvironmentSkin::starUIController);
      f.Add("sprites", &EnvironmentSkin::sprites);
    });

}  // namespace zorbly
