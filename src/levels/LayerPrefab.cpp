#include "levels/LayerPrefab.h"

#include "core/PlayerSkin.h"
#include "platform/render/SpriteRenderer.h"

namespace zorbly {

std::shared_ptr<Sprite> SkinSpriteFor(const EnvironmentSkin& skin, std::string_view spriteName) {
  return skin.GetSprite(spriteName);
}

void LayerPrefab::Init(const EnvironmentSkin* skin, int _layerIndex) {
  layerIndex = _layerIndex;
  if (!skin) return;
  // Elements often share a sprite (chain links, spikes): the look-up of the last one is reused
  // while the template sprite stays the same.
  const Sprite* lastTemplate = nullptr;
  std::shared_ptr<Sprite> lastSkinned;
  bool haveLast = false;
  for (const Ref<SpriteRenderer>& element : elementsInLayer) {
    SpriteRenderer* r = element.get();
    if (!r) continue;
    // The template's sprite name is the key; a skin that lacks it leaves the element bare.
    const Sprite* templateSprite = r->sprite.get();
    if (!haveLast || templateSprite != lastTemplate) {
      lastSkinned = SkinSpriteFor(*skin, templateSprite ? std::string_view(templateSprite->name) : std::string_view());
      lastTemplate = templateSprite;
      haveLast = true;
    }
    r->sprite = lastSkinned;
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
