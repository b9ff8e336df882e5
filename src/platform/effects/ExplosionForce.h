#pragma once
// Explosion force: a radial impulse from a point, falling off linearly to zero at `radius`.
#include <vector>

#include "platform/scene/Math.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class Rigidbody2D;

class ExplosionForce : public Component {
 public:
  float force = 4;      // impulse at the centre
  float radius = 3;     // world units
  float upwardsModifier = 0.5f;  // extra upward share, so pieces fly up before they fall

  // Pushes the rigid bodies of `objects` (the bodies on them) away from `centre`. Bodies
  // exactly at the centre go straight up. Returns how many bodies were pushed.
  int Explode(Vector2 centre, const std::vector<GameObject*>& objects) const;
  // The same for every active rigid body of the scene within `radius`.
  int ExplodeAll(Vector2 centre) const;
  // The impulse a body at `at` gets: zero outside the radius.
  Vector2 ImpulseAt(Vector2 centre, Vector2 at) const;
};

}  // namespace zorbly
