#include "app/Autoplay.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/GameEnums.h"
#include "core/GameManager.h"
#include "field/BasketScript.h"
#include "menus/UIManager.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "player/DefaultPlayer.h"
#include "player/PlayerManager.h"

namespace zorbly {
namespace {

constexpr int kMenuDelayFrames = 40;      // let a page finish its show clip before pressing
constexpr int kMinFramesBetweenTaps = 9;  // a player's thumb cannot tap every frame
constexpr int kGiveUpDeadFrames = 6 * 60; // a dead ball with no way on: go back to the menu
constexpr float kWallX = 3.9f;            // where the ball's centre bounces off the side walls
constexpr float kAligned = 0.3f;          // close enough to drop through a hoop cleanly

// Where a ball thrown from p with velocity v under gravity g (< 0) crosses height y on the way
// down, bouncing off the side walls as mirrors. False when it never comes down to y.
bool CrossingX(Vector2 p, Vector2 v, float g, float y, float& x) {
  float c = p.y - y;
  float disc = v.y * v.y - 2.0f * g * c;
  if (g >= 0 || disc < 0) return false;
  float t = (-v.y - std::sqrt(disc)) / g;
  if (t < 0) return false;
  float raw = p.x + v.x * t;
  // Fold the straight path back into [-kWallX, kWallX].
  float span = 4.0f * kWallX;
  float m = std::fmod(raw + kWallX, span);
  if (m < 0) m += span;
  x = m <= 2.0f * kWallX ? m - kWallX : 3.0f * kWallX - m;
  return true;
}

// The next live, upright basket below the ball (the courses grow downward).
BasketScript* NextBasket(Vector2 ball) {
  Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  BasketScript* best = nullptr;
  float bestY = -std::numeric_limits<float>::infinity();
  for (BasketScript* b : scene->FindObjectsOfType<BasketScript>()) {
    if (!b->gameObject->activeInHierarchy() || !b->enabled()) continue;
    Transform* t = b->transform();
    // A rotated basket scores from its own upper side; the simple policy aims at upright ones.
    float rot = std::fmod(std::fabs(t->rotation()), 360.0f);
    if (rot > 30.0f && rot < 330.0f) continue;
    Vector3 at = t->position();
    if (at.y < ball.y - 0.2f && at.y > bestY) {
      bestY = at.y;
      best = b;
    }
  }
  return best;
}

void TapScreen() {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Low in the middle of the screen, away from the pause button in the top corner.
  Vector2 at{w * 0.5f, h * 0.3f};
  Input::PointerDown(0, at);
  Input::PointerUp(0, at);  // the input layer holds the release back to the next frame
}

}  // namespace

void Autoplay::Step() {
  GameManager* gm = GameManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!gm || !ui) return;
  int page = ui->currentPageIndex;
  if (page != page_) {
    page_ = page;
    framesOnPage_ = 0;
  }
  ++framesOnPage_;
  ++framesSinceTap_;
  if (page == static_cast<int>(MenuPages::InGamePage)) Play();
  else OnMenu(page);
}

void Autoplay::OnMenu(int page) {
  if (inRun_) {
    GameManager* gm = GameManager::Instance();
    RunEnded(gm ? gm->ActualScore() : 0);
  }
  if (framesOnPage_ < kMenuDelayFrames) return;
  std::string button;
  switch (static_cast<MenuPages>(page)) {
    case MenuPages::LoadingScreen:
      return;  // it opens the main page by itself
    case MenuPages::MainPage:
      button = "PlayButton";
      break;
    case MenuPages::TutorialPage:
      button = "TutorialPlayButton";
      break;
    default:
      // A page after the run (game over, win, or one not built yet): back to the main page,
      // as the player would with the page's home button.
      if (framesOnPage_ == kMenuDelayFrames) UIManager::Instance()->ChangePage(MenuPages::MainPage);
      return;
  }
  if (framesOnPage_ % 30 != kMenuDelayFrames % 30) return;  // retry twice a second
  std::string why;
  if (!UI::PressButton(button, &why) && why != lastError_) {
    lastError_ = why;
    Log::Info("autoplay: " + why);
  }
}

void Autoplay::Play() {
  GameManager* gm = GameManager::Instance();
  PlayerManager* pm = gm->playerManager.get();
  BasePlayer* player = pm ? pm->currentPlayer.get() : nullptr;
  if (!player || !player->rb) return;
  if (PlayerManager::isPlayerDead) {
    if (sawAlive_) ++framesDead_;
    // After the death the game decides on its own; a ball left dead for long means nothing
    // more will happen in this run.
    if (framesDead_ == kGiveUpDeadFrames) UIManager::Instance()->ChangePage(MenuPages::MainPage);
    return;
  }
  inRun_ = true;
  sawAlive_ = true;
  framesDead_ = 0;
  if (framesSinceTap_ < kMinFramesBetweenTaps) return;

  Rigidbody2D* rb = player->rb.get();
  Vector2 p = rb->position(), v = rb->velocity();
  float g = Physics2D::gravity.y * rb->gravityScale;
  auto* dp = dynamic_cast<DefaultPlayer*>(player);
  if (dp && dp->inIdleState) {  // waiting for the tap that resumes play
    TapScreen();
    framesSinceTap_ = 0;
    ++taps_;
    return;
  }
  float mass = rb->mass > 0 ? rb->mass : 1.0f;
  // The velocity a tap would give: the motion is zeroed, then the impulse goes to the next side.
  int side = dp ? (dp->normalTap ? -dp->modifier : (dp->lastPosition.x > p.x ? 1 : -1)) : 1;
  float push = dp ? dp->pushForce : 0, sideways = dp ? dp->degree : 0;
  Vector2 vTap{sideways * side / mass, push / mass};
  float gPlay = dp ? Physics2D::gravity.y * dp->ingameGravityScale : g;
  if (g >= 0) g = gPlay;

  // Resting on a ledge: nothing will happen until the ball is tapped off it.
  restingFrames_ = v.magnitude() < 0.05f ? restingFrames_ + 1 : 0;
  bool tap = restingFrames_ > 30;
  if (BasketScript* basket = NextBasket(p)) {
    Vector3 b = basket->transform()->position();
    // Plan the next tap: now, in k frames, or not before the ball reaches the hoop. Each
    // candidate is judged by how far from the hoop's centre the ball then comes down.
    const float inf = std::numeric_limits<float>::infinity();
    float xNo = 0;
    float best = CrossingX(p, v, g, b.y, xNo) ? std::fabs(xNo - b.x) : inf;
    int bestK = -1;  // -1: no tap before the hoop
    const float dt = 1.0f / 60.0f;
    for (int k = 0; k <= 45; k += 3) {
      float t = k * dt;
      Vector2 at{p.x + v.x * t, p.y + v.y * t + 0.5f * g * t * t};
      if (at.y < b.y + 0.6f && k > 0) break;  // by then the ball is at the hoop or past it
      float x = 0;
      if (!CrossingX(at, vTap, gPlay, b.y, x)) continue;
      // A later tap is worth waiting for only when it is clearly better.
      float err = std::fabs(x - b.x) + 0.02f * static_cast<float>(k);
      if (err < best) {
        best = err;
        bestK = k;
      }
    }
    if (bestK == 0) tap = true;
    // Too low to reach the hoop from above without a lift: go round again.
    if (bestK == -1 && best == inf && p.y - b.y < 0.9f && v.y < 0) tap = true;
  } else {
    // Nothing to aim at yet: keep the fall gentle until the course ahead appears.
    tap = tap || v.y < -7.0f;
  }
  if (v.y < -14.0f) tap = true;  // never let it plummet
  if (!tap) return;
  TapScreen();
  framesSinceTap_ = 0;
  ++taps_;
}

void Autoplay::RunEnded(int score) {
  inRun_ = false;
  sawAlive_ = false;
  framesDead_ = 0;
  scores_.push_back(score);
  std::printf("autoplay: run %zu ended with score %d\n", scores_.size(), score);
  std::fflush(stdout);
}

}  // namespace zorbly
