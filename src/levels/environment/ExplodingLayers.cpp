#include "levels/environment/ExplodingLayers.h"

#include <algorithm>

#include "platform/effects/ExplosionForce.h"
#include "platform/effects/SpriteShatter.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace zorbly {

void ExplodingLayers::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject || !other->gameObject->CompareTag("ball")) return;
  if (isLerping) return;
  Explode();
}

void ExplodingLayers::Explode() {
  SpriteShatter* shatter = explosion.get();
  if (!shatter) return;
  fragments.clear();
  std::vector<GameObject*> pieces = shatter->Shatter();
  if (pieces.empty()) return;
  for (GameObject* g : pieces) fragments.emplace_back(g);
  GameObject* centreObj = originalObj ? originalObj.get() : gameObject;
  Vector3 c = centreObj->transform->position();
  if (ExplosionForce* force = explForce.get()) force->Explode(Vector2(c.x, c.y), pieces);
  isLerping = true;
  timeStartedLerping = Time::time;
  startScale = Vector3(1, 1, 0);
}

void ExplodingLayers::FixedUpdate() {
  if (!isLerping) return;
  // A lifetime of 0 (or less) ends the fade at once instead of dividing by it.
  float t = fragmentLifeTime > 0 ? static_cast<float>((Time::time - timeStartedLerping) / fragmentLifeTime) : 1.f;
  float k = 1 - std::min(t, 1.f);
  for (const Ref<GameObject>& g : fragments)
    if (g) g->transform->SetLocalScale(startScale * k);
  if (t < 1) return;
  isLerping = false;
  if (Scene* s = gameObject->scene())
    for (const Ref<GameObject>& g : fragments)
      if (g) s->Destroy(g.get());
  fragments.clear();
  // The element shows again, so the next ball can burst it once more.
  if (SpriteShatter* shatter = explosion.get()) shatter->Restore();
}

void ExplodingLayers::OnDestroy() {
  // Fragments live under the shattered object, so they normally go with it; any that were
  // moved elsewhere must not outlive the element.
  if (Scene* s = gameObject->scene())
    for (const Ref<GameObject>& g : fragments)
      if (g) s->Destroy(g.get());
  fragments.clear();
}

static const bool kExplodingLayersRegistered =
    RegisterComponent<ExplodingLayers>("ExplodingLayers", [](FieldList<ExplodingLayers>& f) {
      f.Add("explosion", &ExplodingLayers::explosion);
      f.Add("explForce", &ExplodingLayers::explForce);
      f.Add("originalObj", &ExplodingLayers::originalObj);
      f.Add("fragmentLifeTime", &ExplodingLayers::fragmentLifeTime);
      f.Add("startScale", &ExplodingLayers::startScale);
    });

}  // namespace zorbly
