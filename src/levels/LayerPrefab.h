#pragma once
// The component on the root of every layer template (tag "layer"): the layer's extent along
// the course and the sprite renderers that each environment skin re-dresses by sprite name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class EnvironmentSkin;
class Sprite;
class SpriteRenderer;

class LayerPrefab : public Component {
 public:
  // Extent along the course axis in world units; the layer is placed by its centre.
  float LayerSize = 0;
  std::vector<Ref<SpriteRenderer>> elementsInLayer;
  // Template index this copy was made from (-1 until Init).
  int layerIndex = -1;

  // Swaps every element's sprite for the skin's sprite of the same name (none when the skin
  // has no such sprite) and colours the side panels. No skin: the template's look stays.
  void Init(const EnvironmentSkin* skin, int _layerIndex);
};

// The one place a layer's sprite is looked up in a skin.
std::shared_ptr<Sprite> SkinSpriteFor(const EnvironmentSkin& skin, std::string_view spriteName);

}  // namespace zorbly
