#include "levels/environment/EnvironmentManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "core/RunView.h"
#include "levels/environment/BackdropParts.h"
#include "levels/environment/InGameEnvironmentBase.h"
#include "platform/io/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace zorbly {
namespace {

bool RunSaysDead() { return Run().PlayerDead(); }
PlayerDeadQuery gPlayerDead = &RunSaysDead;

// Walls are drawn with zPosition, which OnChangeSkin sets to 1 or -1, so they stay between these
// two orders.
constexpr int kForegroundOrder = 2;
constexpr int kBackgroundOrder = -2;

void Show(const Ref<GameObject>& g, bool on) {
  if (GameObject* o = g.get()) o->SetActive(on);
}

// Sets z to 0, unlike MoveTo, which keeps x and z. Init uses this for the full layout, the Check
// methods use MoveTo for recycling.
void Place(const Ref<InGameEnvironmentBase>& tile, float x, float y) {
  if (InGameEnvironmentBase* t = tile.get()) t->transform()->SetPosition(Vector3(x, y, 0));
}

float Y(const InGameEnvironmentBase* t) { return t->transform()->position().y; }

// Moves a tile to height y, keeping its own x and z.
void MoveTo(InGameEnvironmentBase* t, float y) {
  Vector3 p = t->transform()->position();
  t->transform()->SetPosition(Vector3(p.x, y, p.z));
}

// Lays a band of left and right tiles out from `top` down, one spacing apart, the left ones at
// x and the right ones mirrored, each pair with the next sprites of its side.
template <class Tile, class NextSprite>
void LayPairs(const std::vector<Ref<Tile>>& lefts, const std::vector<Ref<Tile>>& rights, float x, float top,
              float spacing, int& leftIndex, int& rightIndex, int order, NextSprite next) {
  const size_t n = std::min(lefts.size(), rights.size());
  for (size_t i = 0; i < n; ++i) {
    float y = top - spacing * static_cast<float>(i);
    Place(lefts[i], x, y);
    Place(rights[i], -x, y);
    if (rights[i]) rights[i]->Init(next(false, rightIndex), order);
    if (lefts[i]) lefts[i]->Init(next(true, leftIndex), order);
    ++leftIndex;
    ++rightIndex;
  }
}

// The tiles of one backdrop band form a ring, one spacing apart. When the camera leaves a tile
// more than `bound` behind, the tile is moved to the far end of the ring: one spacing below the
// tile before it when it is above the camera, one spacing above the tile after it when it is
// below. `place(i, y, down)` moves tile i (with anything paired to it) to y and gives it its
// next sprite; `down` is true when it went below. Empty slots are skipped.
template <class Tile, class PlaceFn>
void RecycleRing(const std::vector<Ref<Tile>>& ring, size_t n, float camY, float bound, float spacing,
                 PlaceFn place) {
  for (size_t i = 0; i < n; ++i) {
    Tile* tile = ring[i].get();
    if (!tile) continue;
    float d = Y(tile) - camY;
    if (d > bound) {
      Tile* pred = ring[i == 0 ? n - 1 : i - 1].get();
      if (!pred) continue;
      place(i, Y(pred) - spacing, true);
    } else if (d < -bound) {
      Tile* succ = ring[i + 1 == n ? 0 : i + 1].get();
      if (!succ) continue;
      place(i, Y(succ) + spacing, false);
    }
  }
}

// A band of left and right tiles recycled in pairs, measured on the left ring. The pair's
// sprite indices count down when it goes below (reading a whole ring back) and up when it goes
// above.
template <class Tile, class NextSprite>
void RecyclePairs(const std::vector<Ref<Tile>>& lefts, const std::vector<Ref<Tile>>& rights, float camY, float bound,
                  float spacing, int& leftIndex, int& rightIndex, int order, NextSprite next) {
  const size_t n = std::min(lefts.size(), rights.size());
  const int count = static_cast<int>(n);
  RecycleRing(lefts, n, camY, bound, spacing, [&](size_t i, float y, bool down) {
    Tile* left = lefts[i].get();
    Tile* right = rights[i].get();
    if (!right) return;
    MoveTo(left, y);
    MoveTo(right, y);
    const int back = down ? count : 0;
    right->Init(next(false, rightIndex - back), order);
    left->Init(next(true, leftIndex - back), order);
    const int step = down ? -1 : 1;
    leftIndex += step;
    rightIndex += step;
  });
}

std::shared_ptr<Sprite> Pick(const std::vector<std::shared_ptr<Sprite>>& sprites, const std::vector<int>& table,
                             int index) {
  // Two lookups: the index selects a table entry, and that entry selects the sprite. With a table
  // of 4 and 3 sprites, index 6 reads entry 2; if that entry holds 7, the result is sprite 7 % 3 =
  // 1. An empty table or sprite list gives null.
  int pos = EnvironmentManager::TablePosition(index, static_cast<int>(table.size()));
  if (pos < 0 || sprites.empty()) return nullptr;
  // A table entry past the sprite list wraps instead of reading past its end.
  int n = static_cast<int>(sprites.size());
  int i = table[static_cast<size_t>(pos)] % n;
  // The remainder keeps the sign of the entry: -1 with 3 sprites stays -1 and becomes 2 here.
  if (i < 0) i += n;
  return sprites[static_cast<size_t>(i)];
}

}  // namespace

void SetPlayerDeadQuery(PlayerDeadQuery query) { gPlayerDead = query ? query : &RunSaysDead; }
bool EnvironmentPlayerDead() { return gPlayerDead(); }

// Maps any index, negative ones included, into 0..n-1, and gives -1 for an empty table. Negative
// indexes mirror the positive ones: with n = 4, both 5 and -5 give 1. Taking the remainder before
// abs also keeps the smallest int from overflowing.
int EnvironmentManager::TablePosition(int index, int n) {
  if (n <= 0) return -1;
  return std::abs(index % n);
}

// Null without a camera; the Check methods then return at once, so the columns stay where Init
// placed them.
Transform* EnvironmentManager::cameraTransform() const {
  Camera* c = mainCam.get();
  return c ? c->transform() : nullptr;
}

void EnvironmentManager::Awake() {
  if (Camera* c = mainCam.get()) leftXPosition = c->ViewportToWorldPoint(Vector3(0, 0, 0)).x + 0.9f;
  else Log::Error("EnvironmentManager: no camera set (mainCam); the backdrop will not follow the view");
  // The camera lives in the game scene, not in this prefab: parallax parts without a target of
  // their own follow it.
  if (Transform* cam = cameraTransform())
    for (PercentageMovement* p : GetComponentsInChildren<PercentageMovement>(true))
      if (!p->target) p->target = cam;
  if (!subscribed_) {
    EventManager::Instance().onChangeSkin.Add(this, &EnvironmentManager::OnChangeSkin);
    subscribed_ = true;
  }
  FitToView();
}

void EnvironmentManager::LateUpdate() {
  // After every update, so a camera that took a new screen size this frame is followed before
  // the frame is drawn.
  Camera* cam = mainCam.get();
  if (!cam) return;
  Vector2 view = cam->viewSize();
  if (std::fabs(view.x - fittedView_.x) > 1e-4f || std::fabs(view.y - fittedView_.y) > 1e-4f) FitToView();
}

void EnvironmentManager::CoverWidth(InGameEnvironmentBase* tile) const {
  SpriteRenderer* r = tile ? tile->renderer() : nullptr;
  if (!r || !r->sprite) return;
  const Vector2 one = r->sprite->worldSize();
  const float scaleX = std::fabs(tile->transform()->localScale().x);
  if (one.x <= 0 || scaleX <= 0) return;
  // A unit more than the view, for the shake of a death.
  const float need = (fittedView_.x + 1) / (one.x * scaleX);
  if (need <= 1) {
    r->drawMode = SpriteDrawMode::Simple;
    return;
  }
  int copies = static_cast<int>(std::ceil(need));
  if (copies % 2 == 0) ++copies;
  r->drawMode = SpriteDrawMode::Tiled;
  r->size = Vector2(one.x * static_cast<float>(copies), one.y);
}

void EnvironmentManager::FitToView() {
  Camera* cam = mainCam.get();
  if (!cam) return;
  const Vector2 view = cam->viewSize();
  fittedView_ = view;
  if (!laidOut_) {
    laidOut_ = true;
    if (GameObject* v = Vigniete.get())
      for (Transform* edge : v->transform->children()) vignetteEdges_.emplace_back(edge, edge->localPosition());
    if (SpriteRenderer* picture = BackgroundImage.get()) pictureScale_ = picture->transform()->localScale();
  }

  // Side walls and foreground: the view's left edge + 0.9, measured from the camera's centre
  // line (the course's), so a shake under way does not shift them.
  const float newLeft = -view.x * 0.5f + 0.9f;
  const float dx = newLeft - leftXPosition;
  leftXPosition = newLeft;
  for (const auto& column : {&leftWalls, &rightWalls})
    for (const Ref<InGameEnvironmentBase>& t : *column)
      if (InGameEnvironmentBase* tile = t.get()) {
        Vector3 p = tile->transform()->position();
        tile->transform()->SetPosition(Vector3(column == &leftWalls ? leftXPosition : -leftXPosition, p.y, p.z));
      }
  for (const auto& column : {&LeftForeGroundWalls, &RightForeGroundWalls})
    for (const Ref<PercentageMovement>& t : *column)
      if (PercentageMovement* tile = t.get()) {
        // The parallax runs from its start: move the start with the tile.
        const float shift = column == &LeftForeGroundWalls ? dx : -dx;
        Vector3 p = tile->transform()->position();
        tile->transform()->SetPosition(Vector3(p.x + shift, p.y, p.z));
        tile->startPosition.x += shift;
        tile->delay.x -= shift;
      }

  for (const Ref<InGameEnvironmentBase>& t : BackgroundTiles) CoverWidth(t.get());

  // Camera-space pieces: grown to a unit more than the view, never shrunk below scene data.
  if (GameObject* g = gradientContainer.get())
    for (GradientQuad* q : g->GetComponentsInChildren<GradientQuad>(true)) {
      q->size.x = std::max(q->size.x, view.x + 1);
      q->size.y = std::max(q->size.y, view.y + 1);
    }
  if (SpriteRenderer* picture = BackgroundImage.get()) {
    float k = 1;
    if (picture->sprite) {
      const Vector2 one = picture->sprite->worldSize();
      if (one.x > 0 && one.y > 0 && pictureScale_.x > 0 && pictureScale_.y > 0)
        k = std::max({1.f, (view.x + 1) / (one.x * pictureScale_.x), (view.y + 1) / (one.y * pictureScale_.y)});
    }
    picture->transform()->SetLocalScale(Vector3(pictureScale_.x * k, pictureScale_.y * k, pictureScale_.z));
  }
  // Each vignette edge keeps its scene-data distance from its own edge of the view.
  const Vector2 design = designViewSize;
  for (const auto& [ref, authored] : vignetteEdges_) {
    Transform* edge = ref.get();
    if (!edge) continue;
    Vector3 p = authored;
    auto keepInset = [](float at, float designHalf, float half) {
      if (std::fabs(at) < 1e-3f) return at;
      const float inset = designHalf - std::fabs(at);
      return at < 0 ? -(half - inset) : half - inset;
    };
    p.x = keepInset(authored.x, design.x * 0.5f, view.x * 0.5f);
    p.y = keepInset(authored.y, design.y * 0.5f, view.y * 0.5f);
    edge->SetLocalPosition(p);
    if (GradientQuad* q = edge->gameObject->GetComponent<GradientQuad>()) {
      if (std::fabs(authored.x) >= 1e-3f) q->size.y = std::max(q->size.y, view.y + 1);
      if (std::fabs(authored.y) >= 1e-3f) q->size.x = std::max(q->size.x, view.x + 1);
    }
  }
}

void EnvironmentManager::OnDestroy() {
  if (!subscribed_) return;
  EventManager::Instance().onChangeSkin.Remove(this, &EnvironmentManager::OnChangeSkin);
  subscribed_ = false;
}

Color EnvironmentManager::MoovingBgColor() const {
  MoovingBg* m = moovingBg.get();
  return m ? m->currentColor : Color::white();
}

// Stores the colour in the holder, which MoovingBgColor reads back, and tints the renderers of the
// container's children. Either part works when the other is unset.
void EnvironmentManager::SetMoovingBgColor(Color c) {
  if (MoovingBg* m = moovingBg.get()) m->currentColor = c;
  GameObject* container = backgroundTilesContainer.get();
  if (!container) return;
  for (Transform* child : container->transform->children())
    if (SpriteRenderer* r = child->gameObject->GetComponent<SpriteRenderer>()) r->color = c;
}

void EnvironmentManager::OnChangeSkin(const PlayerSkin& skin) {
  currentSkin = skin.environment;
  const EnvironmentSkin* env = currentSkin.get();
  // Cleared for each skin, since only the picture branch below sets it and Init reads it later.
  pictureReplacesTiles_ = false;
  // An alpha of 0 means the skin does not set that colour. The gradient comes first, then the
  // plain colour, then the picture, and the movable tiles last.
  if (skin.currentGradientColor.a != 0) {
    SetMoovingBgColor(Color::white());
    Show(gradientContainer, true);
    for (const Ref<SpriteRenderer>& r : gradientSpriters)
      if (r) r->color = skin.currentGradientColor;
  } else {
    Show(gradientContainer, false);
    if (skin.currentSkinBgColor.a != 0) {
      SetMoovingBgColor(skin.currentSkinBgColor);
    } else {
      SetMoovingBgColor(Color::white());
      SpriteRenderer* picture = BackgroundImage.get();
      if (env && env->BackgroundSkin) {
        if (picture) {
          picture->sprite = env->BackgroundSkin;
          picture->gameObject->SetActive(true);
        }
        Show(backgroundTilesContainer, false);
        // Without this flag Init would show the tile container again, because it decides on
        // MovableBgSkin alone otherwise.
        pictureReplacesTiles_ = true;
      } else {
        if (picture) picture->gameObject->SetActive(false);
        Show(backgroundTilesContainer, env && !env->MovableBgSkin.empty());
      }
    }
  }
  Show(Vigniete, env && env->AvailableVigniete);
  // Without an environment skin the walls get 1, the same as with WallsInFront set.
  zPosition = env && !env->WallsInFront ? -1 : 1;
  // Has to come last: Init reads currentSkin, zPosition and pictureReplacesTiles_, all set above.
  Init();
}

void EnvironmentManager::Init() {
  currentWallLeftIndex = currentWallRightIndex = 0;
  currentForegroundLeftIndex = currentForegroundRightIndex = 0;
  currentBackgroundIndex = 0;
  const EnvironmentSkin* env = currentSkin.get();

  if (env && !env->WallsSkin.empty()) {
    Show(wallsContainer, true);
    LayPairs(leftWalls, rightWalls, leftXPosition, WallTopStartPosition, wallsDist, currentWallLeftIndex,
             currentWallRightIndex, zPosition,
             [this](bool left, int index) { return GetNextWallSprite(left, index); });
  } else {
    Show(wallsContainer, false);
  }

  if (env && !env->MovableBgSkin.empty()) {
    // Built either way, so a later skin without the picture finds the column in place.
    Show(backgroundTilesContainer, !pictureReplacesTiles_);
    for (size_t i = 0; i < BackgroundTiles.size(); ++i) {
      Place(BackgroundTiles[i], 0, WallTopStartPosition - backgroundDist * static_cast<float>(i));
      if (BackgroundTiles[i]) {
        BackgroundTiles[i]->Init(GetNextBackgroundSprite(currentBackgroundIndex), kBackgroundOrder);
        CoverWidth(BackgroundTiles[i].get());
      }
      ++currentBackgroundIndex;
    }
  } else {
    Show(backgroundTilesContainer, false);
  }

  if (env && !env->ForegroundSkin.empty()) {
    Show(foregroundContainer, true);
    LayPairs(LeftForeGroundWalls, RightForeGroundWalls, leftXPosition, ForegroundTopStartPosition, ForegroundDist,
             currentForegroundLeftIndex, currentForegroundRightIndex, kForegroundOrder,
             [this](bool left, int index) { return GetNextForeGroundSprite(left, index); });
  } else {
    Show(foregroundContainer, false);
  }

  currentWallLeftIndex = currentWallRightIndex = 0;
  currentForegroundLeftIndex = currentForegroundRightIndex = 0;
  currentBackgroundIndex = 0;
  CheckBackground();
}

// Only the first call after OnPlay rebuilds the layout; further calls do nothing until OnPlay
// clears the flag. OnChangeSkin calls Init directly and is not held back by it.
void EnvironmentManager::ResetPosition() {
  if (reseted) return;
  reseted = true;
  Init();
}

void EnvironmentManager::OnPlay() { reseted = false; }

std::shared_ptr<Sprite> EnvironmentManager::GetNextWallSprite(bool left, int index) const {
  const EnvironmentSkin* env = currentSkin.get();
  if (!env) return nullptr;
  return Pick(env->WallsSkin, left ? LeftRandomNumbers : RightRandomNumbers, index);
}

// Uses the same left and right tables as the walls. Only the sprite list and the counters passed
// in differ.
std::shared_ptr<Sprite> EnvironmentManager::GetNextForeGroundSprite(bool left, int index) const {
  const EnvironmentSkin* env = currentSkin.get();
  if (!env) return nullptr;
  return Pick(env->ForegroundSkin, left ? LeftRandomNumbers : RightRandomNumbers, index);
}

std::shared_ptr<Sprite> EnvironmentManager::GetNextBackgroundSprite(int index) const {
  const EnvironmentSkin* env = currentSkin.get();
  if (!env) return nullptr;
  return Pick(env->MovableBgSkin, BackgroundRandomNumbers, index);
}

void EnvironmentManager::Update() {
  // While the player is dead the columns are left as they are.
  if (EnvironmentPlayerDead()) return;
  const EnvironmentSkin* env = currentSkin.get();
  if (!env) return;
  // A column without sprites was hidden by Init, so it is not recycled either.
  if (!env->WallsSkin.empty()) CheckWalls();
  if (!env->ForegroundSkin.empty()) CheckForeGround();
  if (!env->MovableBgSkin.empty()) CheckBackground();
}

void EnvironmentManager::CheckWalls() {
  Transform* cam = cameraTransform();
  if (!cam) return;
  RecyclePairs(leftWalls, rightWalls, cam->position().y, DistanceBound, wallsDist, currentWallLeftIndex,
               currentWallRightIndex, zPosition,
               [this](bool left, int index) { return GetNextWallSprite(left, index); });
}

void EnvironmentManager::CheckForeGround() {
  Transform* cam = cameraTransform();
  if (!cam) return;
  RecyclePairs(LeftForeGroundWalls, RightForeGroundWalls, cam->position().y, DistanceBound, ForegroundDist,
               currentForegroundLeftIndex, currentForegroundRightIndex, kForegroundOrder,
               [this](bool left, int index) { return GetNextForeGroundSprite(left, index); });
}

void EnvironmentManager::CheckBackground() {
  Transform* cam = cameraTransform();
  if (!cam) return;
  const int count = static_cast<int>(BackgroundTiles.size());
  // The background index counts up whichever way a tile moves; a tile sent below reads the
  // sprite a whole ring back.
  RecycleRing(BackgroundTiles, BackgroundTiles.size(), cam->position().y, DistanceBound, backgroundDist,
              [&](size_t i, float y, bool down) {
                InGameEnvironmentBase* tile = BackgroundTiles[i].get();
                MoveTo(tile, y);
                tile->Init(GetNextBackgroundSprite(currentBackgroundIndex - (down ? count : 0)), kBackgroundOrder);
                CoverWidth(tile);
                ++currentBackgroundIndex;
              });
}

static const bool kEnvironmentManagerRegistered =
    RegisterComponent<EnvironmentManager>("EnvironmentManager", [](FieldList<EnvironmentManager>& f) {
      f.Add("leftWalls", &EnvironmentManager::leftWalls);
      f.Add("rightWalls", &EnvironmentManager::rightWalls);
      f.Add("LeftForeGroundWalls", &EnvironmentManager::LeftForeGroundWalls);
      f.Add("RightForeGroundWalls", &EnvironmentManager::RightForeGroundWalls);
      f.Add("BackgroundTiles", &EnvironmentManager::BackgroundTiles);
      f.Add("wallsContainer", &EnvironmentManager::wallsContainer);
      f.Add("foregroundContainer", &EnvironmentManager::foregroundContainer);
      f.Add("backgroundTilesContainer", &EnvironmentManager::backgroundTilesContainer);
      f.Add("gradientContainer", &EnvironmentManager::gradientContainer);
      f.Add("BackgroundImage", &EnvironmentManager::BackgroundImage);
      f.Add("Vigniete", &EnvironmentManager::Vigniete);
      f.Add("moovingBg", &EnvironmentManager::moovingBg);
      f.Add("gradientSpriters", &EnvironmentManager::gradientSpriters);
      f.Add("mainCam", &EnvironmentManager::mainCam);
      f.Add("WallTopStartPosition", &EnvironmentManager::WallTopStartPosition);
      f.Add("ForegroundTopStartPosition", &EnvironmentManager::ForegroundTopStartPosition);
      f.Add("wallsDist", &EnvironmentManager::wallsDist);
      f.Add("backgroundDist", &EnvironmentManager::backgroundDist);
      f.Add("ForegroundDist", &EnvironmentManager::ForegroundDist);
      f.Add("DistanceBound", &EnvironmentManager::DistanceBound);
      f.Add("LeftRandomNumbers", &EnvironmentManager::LeftRandomNumbers);
      f.Add("RightRandomNumbers", &EnvironmentManager::RightRandomNumbers);
      f.Add("BackgroundRandomNumbers", &EnvironmentManager::BackgroundRandomNumbers);
      f.Add("designViewSize", &EnvironmentManager::designViewSize);
      f.Add("currentWallLeftIndex", &EnvironmentManager::currentWallLeftIndex);
      f.Add("currentWallRightIndex", &EnvironmentManager::currentWallRightIndex);
      f.Add("currentForegroundLeftIndex", &EnvironmentManager::currentForegroundLeftIndex);
      f.Add("currentForegroundRightIndex", &EnvironmentManager::currentForegroundRightIndex);
      f.Add("currentBackgroundIndex", &EnvironmentManager::currentBackgroundIndex);
      f.Add("zPosition", &EnvironmentManager::zPosition);
      f.Add("currentSkin", &EnvironmentManager::currentSkin);
      f.Method("OnPlay", &EnvironmentManager::OnPlay);
      f.Method("ResetPosition", &EnvironmentManager::ResetPosition);
      f.Method("Init", &EnvironmentManager::Init);
    });

}  // namespace zorbly
