#pragma once
// Sprite shatter: cuts the sprite of a renderer into a grid of fragment objects, each with its
// own piece of the sprite and a dynamic rigid body, so an explosion force can scatter them.
// The shattered renderer is hidden while its fragments exist and shown again by Restore().
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class SpriteRenderer;

class SpriteShatter : public Component {
 public:
  // The renderer to cut; none means the one on this object.
  Ref<SpriteRenderer> target;
  int columns = 3;
  int rows = 3;
  float fragmentMass = 0.2f;
  float fragmentGravityScale = 1;
  // Added to the shattered renderer's sorting order, so fragments draw over what was behind it.
  int sortingOffset = 0;

  // Creates columns x rows fragments (at the pieces' world places, under the shattered object's
  // parent) and returns them; empty (logged) when there is no renderer or no sprite. The
  // caller owns the fragments' lifetime (destroy them when done).
  std::vector<GameObject*> Shatter();
  // Shows the shattered renderer again.
  void Restore();

  SpriteRenderer* renderer() const;
};

}  // namespace zorbly
