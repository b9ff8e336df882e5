/*
 * Puts a sprite and a sorting order on a backdrop tile, and shifts parallax tiles by a share of
 * their target's travel, measured from the positions recorded at their last Init.
 */
#include "levels/environment/InGameEnvironmentBase.h"

#include "platform/render/SpriteRenderer.h"

namespace zorbly {

// The configured renderer wins over one found on the object; null when neither exists, and Init
// then leaves sprite and order alone.
SpriteRenderer* InGameEnvironmentBase::renderer() const {
  if (SpriteRenderer* r = spriteRenderer.get()) return r;
  return gameObject ? gameObject->GetComponent<SpriteRenderer>() : nullptr;
}

void InGameEnvironmentBase::Init(std::shared_ptr<Sprite> sprite, int sortId) {
  SpriteRenderer* r = renderer();
  if (!r) return;
  r->sprite = std::move(sprite);
  r->sortingOrder = sortId;
}

void PercentageMovement::Init(std::shared_ptr<Sprite> sprite, int /*sortId*/) {
  InGameEnvironmentBase::Init(std::move(sprite), 2);
  startPosition = transform()->position();
  Vector3 t = target ? target->position() : startPosition;
  // With no target this offset is zero.
  delay = t - startPosition;
}

void PercentageMovement::LateUpdate() {
  if (!target) return;
  // Subtracting both values leaves the target's travel since Init: a target going from y 10 to 14
  // gives 4, and a percentage of 0.25 lifts the tile by 1.
  Vector3 moved = target->position() - delay - startPosition;
  transform()->SetPosition(startPosition + moved * percentage);
}

static const bool kInGameEnvironmentBaseRegistered =
    RegisterComponent<InGameEnvironmentBase>("InGameEnvironmentBase", [](FieldList<InGameEnvironmentBase>& f) {
      f.Add("spriteRenderer", &InGameEnvironmentBase::spriteRenderer);
    });

static const bool kPercentageMovementRegistered =
    RegisterComponent<PercentageMovement>("PercentageMovement", [](FieldList<PercentageMovement>& f) {
      f.Add("spriteRenderer", &PercentageMovement::spriteRenderer);
      f.Add("percentage", &PercentageMovement::percentage);
      f.Add("target", &PercentageMovement::target);
      f.Add("startPosition", &PercentageMovement::startPosition);
      f.Add("delay", &PercentageMovement::delay);
    });

}  // namespace zorbly
