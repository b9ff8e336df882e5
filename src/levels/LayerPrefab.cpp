#include "levels/LayerPrefab.h"

#include "core/PlayerSkin.h"
#include "platform/render/SpriteRenderer.h"

namespace zorbly {

std::shared_ptr<Sprite> SkinSpriteFor(const EnvironmentSkin& skin, const std::string& spriteName) {
  return skin.GetSprite(spriteName);
}

void LayerPrefab::Init(const EnvironmentSkin* skin, int _layerIndex) {
  layerIndex = _layerIndex;
  if (!skin) return;
  for (const Ref<SpriteRenderer>& element : elementsInLayer) {
    SpriteRenderer* r = element.get();
    if (!r) continue;
    // The template's sprite name is the key; a skin that lacks it leaves the element bare.
    std::string key = r->sprite ? r->sprite->name : std::string();
    r->sprite = SkinSpriteFor(*skin, key);
    const std::string& objectName = r->gameObject->name;
    if (objectName.find("LeftiPad") != std::string::npos || objectName.find("RightiPad") != std::string::npos)
      r->color = skin->iPadLeteralColor;
  }
}

static const bool kLayerPrefabRegistered = RegisterComponent<LayerPrefab>("LayerPrefab", [](FieldList<LayerPrefab>& f) {
  f.Add("LayerSize", &LayerPrefab::LayerSize);
  f.Add("elementsInLayer", &LayerPrefab::elementsInLayer);
});

}  // namespace zorbly
