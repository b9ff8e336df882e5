/*
 * Cuts a sprite's texture rect into a grid and builds one child object per cell, with a renderer
 * and a rigid body. Shatter places the pieces where they sat in the whole sprite, then disables
 * only the source renderer, because the fragments hang under its object and need that object to
 * stay. Restore enables the renderer again but leaves the fragments alone, so the caller destroys
 * them separately.
 */
#include "platform/effects/SpriteShatter.h"

#include <algorithm>
#include <string>

#include "platform/io/Log.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"

namespace zorbly {

SpriteRenderer* SpriteShatter::renderer() const {
  if (SpriteRenderer* r = target.get()) return r;
  return gameObject ? gameObject->GetComponent<SpriteRenderer>() : nullptr;
}

std::vector<GameObject*> SpriteShatter::Shatter() {
  std::vector<GameObject*> out;
  SpriteRenderer* r = renderer();
  Scene* scene = gameObject ? gameObject->scene() : nullptr;
  if (!r || !r->sprite || !r->sprite->texture || !scene) {
    Log::Error("SpriteShatter: nothing to shatter on " + (gameObject ? gameObject->name : std::string("?")));
    return out;
  }
  const Sprite& s = *r->sprite;
  // A huge grid would make thousands of bodies from one bad value.
  const int cols = std::clamp(columns, 1, 16);
  const int rowCount = std::clamp(rows, 1, 16);
  const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
  const float pw = s.rect.width / static_cast<float>(cols);
  const float ph = s.rect.height / static_cast<float>(rowCount);
  // A sprite rect without area yields no fragments, and the renderer stays visible.
  if (!(pw > 0) || !(ph > 0)) return out;
  out.reserve(static_cast<size_t>(cols * rowCount));
  // Fragments are children of the renderer's own object, so the offsets below are in its local
  // space and follow its position, rotation and scale.
  Transform* holder = r->gameObject->transform;
  for (int row = 0; row < rowCount; ++row) {
    for (int col = 0; col < cols; ++col) {
      // Row 0 is the bottom row; texture rects count from the top.
      Rect src(s.rect.x + pw * static_cast<float>(col), s.rect.y + s.rect.height - ph * static_cast<float>(row + 1), pw,
               ph);
      auto piece = Sprite::Create(s.name + "#" + std::to_string(row * cols + col), s.texture, src, {0.5f, 0.5f}, ppu);
      // Cell centre relative to the pivot, in world units before the holder's scale. A 90 pixel
      // wide sprite with 3 columns, a centred pivot and 100 pixels per unit puts column 0 at (15 -
      // 45) / 100 = -0.3 and column 2 at 0.3.
      float lx = (pw * (static_cast<float>(col) + 0.5f) - s.pivot.x * s.rect.width) / ppu;
      float ly = (ph * (static_cast<float>(row) + 0.5f) - s.pivot.y * s.rect.height) / ppu;
      // A flipped sprite is mirrored about its pivot, so the cell changes sides here and its
      // picture is mirrored by the fragment's own flip flags.
      if (r->flipX) lx = -lx;
      if (r->flipY) ly = -ly;
      GameObject* g;
      {
        Scene::BuildScope building(*scene);
        g = scene->CreateGameObject("Fragment", holder);
        g->transform->SetLocalPosition(Vector3(lx, ly, 0));
        auto* fr = g->AddComponent<SpriteRenderer>();
        fr->sprite = piece;
        fr->color = r->color;
        fr->flipX = r->flipX;
        fr->flipY = r->flipY;
        fr->sortingOrder = r->sortingOrder + sortingOffset;
        auto* body = g->AddComponent<Rigidbody2D>();
        body->mass = fragmentMass > 0 ? fragmentMass : 0.2f;
        body->gravityScale = fragmentGravityScale;
      }
      // Awakened only after the build scope has closed, when sprite, mass and gravity are already
      // set.
      scene->AwakeTree(g);
      out.push_back(g);
    }
  }
  r->SetEnabled(false);
  return out;
}

void SpriteShatter::Restore() {
  if (SpriteRenderer* r = renderer()) r->SetEnabled(true);
}

static const bool kSpriteShatterRegistered =
    RegisterComponent<SpriteShatter>("SpriteShatter", [](FieldList<SpriteShatter>& f) {
      f.Add("target", &SpriteShatter::target);
      f.Add("columns", &SpriteShatter::columns);
      f.Add("rows", &SpriteShatter::rows);
      f.Add("fragmentMass", &SpriteShatter::fragmentMass);
      f.Add("fragmentGravityScale", &SpriteShatter::fragmentGravityScale);
      f.Add("sortingOffset", &SpriteShatter::sortingOffset);
    });

}  // namespace zorbly
