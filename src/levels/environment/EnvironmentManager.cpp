#include "levels/environment/EnvironmentManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "levels/environment/BackdropParts.h"
#include "levels/environment/InGameEnvironmentBase.h"
#include "platform/io/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "player/PlayerManager.h"

namespace zorbly {
namespace {

bool PlayerManagerSaysDead() { return PlayerManager::isPlayerDead; }
PlayerDeadQuery gPlayerDead = &PlayerManagerSaysDead;

constexpr int kForegroundOrder = 2;
constexpr int kBackgroundOrder = -2;

void Show(const Ref<GameObject>& g, bool on) {
  if (GameObject* o = g.get()) o->SetActive(on);
}

void Place(const Ref<InGameEnvironmentBase>& tile, float x, float y) {
  if (InGameEnvironmentBase* t = tile.get()) t->transform()->SetPosition(Vector3(x, y, 0));
}

float Y(const InGameEnvironmentBase* t) { return t->transform()->position().y; }

// Moves a tile to height y, keeping its own x and z.
void MoveTo(InGameEnvironmentBase* t, float y) {
  Vector3 p = t->transform()->position();
  t->transform()->SetPosition(Vector3(p.x, y, p.z));
}

std::shared_ptr<Sprite> Pick(const std::vector<std::shared_ptr<Sprite>>& sprites, const std::vector<int>& table,
                             int index) {
  int pos = EnvironmentManager::TablePosition(index, static_cast<int>(table.size()));
  if (pos < 0 || sprites.empty()) return nullptr;
  // A table entry past the sprite list wraps instead of reading past its end.
  int n = static_cast<int>(sprites.size());
  int i = table[static_cast<size_t>(pos)] % n;
  if (i < 0) i += n;
  return sprites[static_cast<size_t>(i)];
}

}  // namespace

void SetPlayerDeadQuery(PlayerDeadQuery query) { gPlayerDead = query ? query : &PlayerManagerSaysDead; }
bool EnvironmentPlayerDead() { return gPlayerDead(); }

int EnvironmentManager::TablePosition(int index, int n) {
  if (n <= 0) return -1;
  return std::abs(index % n);
}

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
  pictureReplacesTiles_ = false;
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
        pictureReplacesTiles_ = true;
      } else {
        if (picture) picture->gameObject->SetActive(false);
        Show(backgroundTilesContainer, env && !env->MovableBgSkin.empty());
      }
    }
  }
  Show(Vigniete, env && env->AvailableVigniete);
  zPosition = env && !env->WallsInFront ? -1 : 1;
  Init();
}

void EnvironmentManager::Init() {
  currentWallLeftIndex = currentWallRightIndex = 0;
  currentForegroundLeftIndex = currentForegroundRightIndex = 0;
  currentBackgroundIndex = 0;
  const EnvironmentSkin* env = currentSkin.get();

  if (env && !env->WallsSkin.empty()) {
    Show(wallsContainer, true);
    size_t n = std::min(leftWalls.size(), rightWalls.size());
    for (size_t i = 0; i < n; ++i) {
      float y = WallTopStartPosition - wallsDist * static_cast<float>(i);
      Place(leftWalls[i], leftXPosition, y);
      Place(rightWalls[i], -leftXPosition, y);
      if (rightWalls[i]) rightWalls[i]->Init(GetNextWallSprite(false, currentWallRightIndex), zPosition);
      if (leftWalls[i]) leftWalls[i]->Init(GetNextWallSprite(true, currentWallLeftIndex), zPosition);
      ++currentWallLeftIndex;
      ++currentWallRightIndex;
    }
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
    size_t n = std::min(LeftForeGroundWalls.size(), RightForeGroundWalls.size());
    for (size_t i = 0; i < n; ++i) {
      float y = ForegroundTopStartPosition - ForegroundDist * static_cast<float>(i);
      Place(LeftForeGroundWalls[i], leftXPosition, y);
      Place(RightForeGroundWalls[i], -leftXPosition, y);
      if (RightForeGroundWalls[i])
        RightForeGroundWalls[i]->Init(GetNextForeGroundSprite(false, currentForegroundRightIndex), kForegroundOrder);
      if (LeftForeGroundWalls[i])
        LeftForeGroundWalls[i]->Init(GetNextForeGroundSprite(true, currentForegroundLeftIndex), kForegroundOrder);
      ++currentForegroundLeftIndex;
      ++currentForegroundRightIndex;
    }
  } else {
    Show(foregroundContainer, false);
  }

  currentWallLeftIndex = currentWallRightIndex = 0;
  currentForegroundLeftIndex = currentForegroundRightIndex = 0;
  currentBackgroundIndex = 0;
  CheckBackground();
}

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
  if (EnvironmentPlayerDead()) return;
  const EnvironmentSkin* env = currentSkin.get();
  if (!env) return;
  if (!env->WallsSkin.empty()) CheckWalls();
  if (!env->ForegroundSkin.empty()) CheckForeGround();
  if (!env->MovableBgSkin.empty()) CheckBackground();
}

void EnvironmentManager::CheckWalls() {
  Transform* cam = cameraTransform();
  if (!cam) return;
  const float camY = cam->position().y;
  const size_t n = std::min(leftWalls.size(), rightWalls.size());
  const int count = static_cast<int>(n);
  for (size_t i = 0; i < n; ++i) {
    InGameEnvironmentBase* left = leftWalls[i].get();
    InGameEnvironmentBase* right = rightWalls[i].get();
    if (!left || !right) continue;
    float d = Y(left) - camY;
    if (d > DistanceBound) {
      InGameEnvironmentBase* pred = leftWalls[i == 0 ? n - 1 : i - 1].get();
      if (!pred) continue;
      float y = Y(pred) - wallsDist;
      MoveTo(left, y);
      MoveTo(right, y);
      right->Init(GetNextWallSprite(false, currentWallRightIndex - count), zPosition);
      left->Init(GetNextWallSprite(true, currentWallLeftIndex - count), zPosition);
      --currentWallLeftIndex;
      --currentWallRightIndex;
    } else if (d < -DistanceBound) {
      InGameEnvironmentBase* succ = leftWalls[i + 1 == n ? 0 : i + 1].get();
      if (!succ) continue;
      float y = Y(succ) + wallsDist;
      MoveTo(left, y);
      MoveTo(right, y);
      right->Init(GetNextWallSprite(false, currentWallRightIndex), zPosition);
      left->Init(GetNextWallSprite(true, currentWallLeftIndex), zPosition);
      ++currentWallLeftIndex;
      ++currentWallRightIndex;
    }
  }
}

void EnvironmentManager::CheckForeGround() {
  Transform* cam = cameraTransform();
  if (!cam) return;
  const float camY = cam->position().y;
  const size_t n = std::min(LeftForeGroundWalls.size(), RightForeGroundWalls.size());
  const int count = static_cast<int>(n);
  for (size_t i = 0; i < n; ++i) {
    PercentageMovement* left = LeftForeGroundWalls[i].get();
    PercentageMovement* right = RightForeGroundWalls[i].get();
    if (!left || !right) continue;
    float d = Y(left) - camY;
    if (d > DistanceBound) {
      PercentageMovement* pred = LeftForeGroundWalls[i == 0 ? n - 1 : i - 1].get();
      if (!pred) continue;
      float y = Y(pred) - ForegroundDist;
      MoveTo(left, y);
      MoveTo(right, y);
      right->Init(GetNextForeGroundSprite(false, currentForegroundRightIndex - count), kForegroundOrder);
      left->Init(GetNextForeGroundSprite(true, currentForegroundLeftIndex - count), kForegroundOrder);
      --currentForegroundLeftIndex;
      --currentForegroundRightIndex;
    } else if (d < -DistanceBound) {
      PercentageMovement* succ = LeftForeGroundWalls[i + 1 == n ? 0 : i + 1].get();
      if (!succ) continue;
      float y = Y(succ) + ForegroundDist;
      MoveTo(left, y);
      MoveTo(right, y);
      right->Init(GetNextForeGroundSprite(false, currentForegroundRightIndex), kForegroundOrder);
      left->Init(GetNextForeGroundSprite(true, currentForegroundLeftIndex), kForegroundOrder);
      ++currentForegroundLeftIndex;
      ++currentForegroundRightIndex;
    }
  }
}

void EnvironmentManager::CheckBackground() {
  Transform* cam = cameraTransform();
  if (!cam) return;
  const float camY = cam->position().y;
  const size_t n = BackgroundTiles.size();
  const int count = static_cast<int>(n);
  for (size_t i = 0; i < n; ++i) {
    InGameEnvironmentBase* tile = BackgroundTiles[i].get();
    if (!tile) continue;
    float d = Y(tile) - camY;
    if (d > DistanceBound) {
      InGameEnvironmentBase* pred = BackgroundTiles[i == 0 ? n - 1 : i - 1].get();
      if (!pred) continue;
      MoveTo(tile, Y(pred) - backgroundDist);
      tile->Init(GetNextBackgroundSprite(currentBackgroundIndex - count), kBackgroundOrder);
      CoverWidth(tile);
      ++currentBackgroundIndex;
    } else if (d < -DistanceBound) {
      InGameEnvironmentBase* succ = BackgroundTiles[i + 1 == n ? 0 : i + 1].get();
      if (!succ) continue;
      MoveTo(tile, Y(succ) + backgroundDist);
      tile->Init(GetNextBackgroundSprite(currentBackgroundIndex), kBackgroundOrder);
      CoverWidth(tile);
      ++currentBackgroundIndex;
    }
  }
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
