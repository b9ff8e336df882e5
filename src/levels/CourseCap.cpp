#include "levels/CourseCap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/EventManager.h"
#include "core/RunView.h"
#include "levels/LevelLoader.h"
#include "platform/io/Log.h"

namespace zorbly {

namespace {
float DirectionOf(const LevelLoader* l) { return l && l->directionSetter < 0 ? -1.0f : 1.0f; }

bool Live(const Ref<LayerPrefab>& l) { return l && !l->gameObject->destroyRequested(); }
}  // namespace

void CourseCap::Awake() {
  if (!loader) loader = GetComponentInParent<LevelLoader>();
  Place(DirectionOf(loader.get()), NearEdge());
}

float CourseCap::NearEdge() const {
  const LevelLoader* l = loader.get();
  if (!l) return 0;
  for (const Ref<LayerPrefab>& layer : l->instantiatedObjects) {
    if (!Live(layer)) continue;
    return layer->transform()->position().y - DirectionOf(l) * layer->LayerSize * 0.5f;
  }
  return 0;
}

void CourseCap::LateUpdate() {
  float dir = DirectionOf(loader.get()), edge = NearEdge();
  if (dir != placedFor_ || edge != placedAt_) Place(dir, edge);
  CheckBall();
}

void CourseCap::Place(float dir, float nearEdge) {
  placedFor_ = dir;
  placedAt_ = nearEdge;
  // Centred half its height behind the near edge, on the side opposite to the growth. It only
  // moves when the oldest layer goes, and the ball is then well down the course.
  Vector3 p = transform()->position();
  transform()->SetPosition({p.x, nearEdge - dir * height * 0.5f, p.z});
  Vector3 s = transform()->localScale();
  transform()->SetLocalScale({s.x, 1.0f, s.z});
  transform()->SetLocalRotation(dir < 0 ? 0.0f : 180.0f);
}

bool CourseCap::IsOutside(Vector2 p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
  // Its centre past the outer face of a side wall.
  if (std::fabs(p.x) > halfWidth + wallThickness) return true;
  const LevelLoader* l = loader.get();
  float dir = DirectionOf(l);
  // Past the lid behind the course.
  if ((NearEdge() - p.y) * dir > height) return true;
  // Beyond the far edge: a growing course is always far ahead of the ball, so only the end
  // of a course that stopped growing (or an empty one) is ever reached.
  float far = l ? l->bottomPosition : 0;
  return (p.y - far) * dir > farMargin;
}

LayerPrefab* CourseCap::LayerNearest(float y) const {
  const LevelLoader* l = loader.get();
  if (!l) return nullptr;
  LayerPrefab* best = nullptr;
  float bestDistance = 0;
  for (const Ref<LayerPrefab>& layer : l->instantiatedObjects) {
    if (!Live(layer)) continue;
    float d = std::fabs(layer->transform()->position().y - y) - layer->LayerSize * 0.5f;
    if (!best || d < bestDistance) {
      best = layer.get();
      bestDistance = d;
    }
  }
  return best;
}

void CourseCap::CheckBall() {
  LevelLoader* l = loader.get();
  if (!l || !l->currentLevel || !l->target || Run().PlayerDead()) return;
  Transform* ball = l->target.get();
  if (!ball->gameObject->activeInHierarchy()) return;
  Vector3 at = ball->position();
  if (!IsOutside({at.x, at.y})) return;
  char where[96];
  std::snprintf(where, sizeof where, "(%.2f, %.2f)", static_cast<double>(at.x), static_cast<double>(at.y));
  Log::Error(std::string("The ball left the course at ") + where + "; it counts as a death");
  // The ordinary death: the controller, the player manager and the game manager (the
  // continue-or-end decision a second later) all hear it.
  EventManager::Instance().SendPlayerDeathEvent();
  RecordDeathLayer(LayerNearest(at.y));
  // Back over the course, so that the death shows on screen and a continue from the
  // checkpoint (which keeps the ball's x) starts inside the walls.
  float inside = std::max(0.0f, halfWidth - wallThickness);
  float x = std::isfinite(at.x) ? std::clamp(at.x, -inside, inside) : 0.0f;
  float y = std::isfinite(at.y) ? at.y : NearEdge();
  ball->SetPosition({x, y, at.z});
}

static const bool kCourseCapRegistered = RegisterComponent<CourseCap>("CourseCap", [](FieldList<CourseCap>& f) {
  f.Add("loader", &CourseCap::loader);
  f.Add("height", &CourseCap::height);
  f.Add("halfWidth", &CourseCap::halfWidth);
  f.Add("wallThickness", &CourseCap::wallThickness);
  f.Add("farMargin", &CourseCap::farMargin);
});

}  // namespace zorbly
