#pragma once
// One character (PlayerSkin) and the look of the course that goes with it (EnvironmentSkin).
// A character is identified everywhere by the index of its skin in the player manager's list.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameEnums.h"
#include "platform/anim/Animator.h"
#include "platform/render/Sprite.h"

namespace zorbly {

// Scene component, configured in data and referenced by each PlayerSkin.
class EnvironmentSkin : public Component {
 public:
  std::vector<std::shared_ptr<Sprite>> WallsSkin;       // empty: no side walls
  std::vector<std::shared_ptr<Sprite>> ForegroundSkin;  // parallax wall pieces
  std::vector<std::shared_ptr<Sprite>> MovableBgSkin;   // used when there is no BackgroundSkin
  std::shared_ptr<Sprite> BackgroundSkin;
  bool AvailableVigniete = false;
  bool WallsInFront = true;
  Color iPadLeteralColor = Color::white();
  AnimatorControllerPtr starController;
  AnimatorControllerPtr starUIController;
  std::vector<std::shared_ptr<Sprite>> sprites;  // looked up by name when layers are skinned

  // First sprite with that name, or none.
  std::shared_ptr<Sprite> GetSprite(std::string_view _name) const;
};

struct PlayerSkin {
  std::string name;
  std::shared_ptr<Sprite> ballSkin;
  // The picture behind the ball in the character page's strip; none: a clear background.
  std::shared_ptr<Sprite> ballBackground;
  std::shared_ptr<Texture> dieParticleTexture;
  std::shared_ptr<Texture> rimExplosionTexture;
  std::shared_ptr<Texture> blueExplosionTexture;
  Ref<EnvironmentSkin> environment;
  // Configuration read outside a scene (the cohort list) names the environment skin instead;
  // the game manager resolves it to the scene's "/EnvironmentSkins/<name>".
  std::string environmentSkin;
  PlayerSkins skinId = PlayerSkins::Default;
  int OrderID = 0;
  Color trailColor = Color::white();
  Color currentSkinBgColor{0, 0, 0, 0};    // alpha 0: white background
  Color currentGradientColor{0, 0, 0, 0};  // alpha 0: gradient unchanged

  template <class L>
  static void Reflect(L& f) {
    f.Add("name", &PlayerSkin::name);
    f.Add("ballSkin", &PlayerSkin::ballSkin);
    f.Add("ballBackground", &PlayerSkin::ballBackground);
    f.Add("dieParticleTexture", &PlayerSkin::dieParticleTexture);
    f.Add("rimExplosionTexture", &PlayerSkin::rimExplosionTexture);
    f.Add("blueExplosionTexture", &PlayerSkin::blueExplosionTexture);
    f.Add("environment", &PlayerSkin::environment);
    f.Add("environmentSkin", &PlayerSkin::environmentSkin);
    f.Add("skinId", &PlayerSkin::skinId);
    f.Add("OrderID", &PlayerSkin::OrderID);
    f.Add("trailColor", &PlayerSkin::trailColor);
    f.Add("currentSkinBgColor", &PlayerSkin::currentSkinBgColor);
    f.Add("currentGradientColor", &PlayerSkin::currentGradientColor);
  }
};

}  // namespace zorbly
