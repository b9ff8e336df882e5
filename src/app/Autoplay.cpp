#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "player/DefaultPlayer.h"
#include "player/PlayerManager.h"

namespace zorbly {
namespace {

constexpr int kMenuDelayFrames = 40;      // let a page finish its show clip before pressing
constexpr int kMinFramesBetweenTaps = 9;  // a player's thumb cannot tap every frame
constexpr int kGiveUpDeadFrames = 6 * 60; // a dead ball with no way on: go back to the menu
constexpr float kWallX = 3.9f;            // where the ball's centre bounces off the side walls

constexpr float kWallBounce = 0.35f;     // share of the sideways speed a wall gives back
constexpr float kMaxFall = 20;            // the controller's speed cap, as a falling speed
constexpr float kStep = 1.0f / 60.0f;

// The ball's flight, worked out in closed form so a plan of taps costs next to nothing: the
// height under gravity g (< 0) with the fall capped at kMaxFall, the side motion bouncing
// softly off the side walls.
struct Flight {
  Vector2 p, v;
  float g;

  Flight After(float t) const {
    Flight f = *this;
    // Height.
    float tCap = v.y > -kMaxFall ? (-kMaxFall - v.y) / g : 0;
    if (t <= tCap) {
      f.p.y = p.y + v.y * t + 0.5f * g * t * t;
      f.v.y = v.y + g * t;
    } else {
      f.p.y = p.y + v.y * tCap + 0.5f * g * tCap * tCap - kMaxFall * (t - tCap);
      f.v.y = -kMaxFall;
    }
    // Side.
    float x = p.x, vx = v.x, left = t;
    for (int bounce = 0; bounce < 4 && left > 0; ++bounce) {
      float wall = vx > 0 ? kWallX : -kWallX;
      float toWall = vx != 0 ? (wall - x) / vx : left + 1;
      if (toWall >= left) {
        x += vx * left;
        left = 0;
      } else {
        x = wall;
        vx = -vx * kWallBounce;
        left -= toWall;
      }
    }
    f.p.x = std::clamp(x, -kWallX, kWallX);
    f.v.x = vx;
    return f;
  }

  // Time until the ball comes down through height y, or a negative number when it does not.
  float TimeDownTo(float y) const {
    float c = p.y - y;
    float disc = v.y * v.y - 2.0f * g * c;
    if (disc < 0) return -1;
    float t = (-v.y - std::sqrt(disc)) / g;
    float tCap = v.y > -kMaxFall ? (-kMaxFall - v.y) / g : 0;
    if (t <= tCap) return t;
    // Past the cap the fall is straight.
    Flight atCap = After(tCap);
    return atCap.p.y < y ? t : tCap + (atCap.p.y - y) / kMaxFall;
  }
};

// True while the ball is in or just under the hoop of a live basket: a tap then would throw
// it back up through the hoop before the pass has counted.
bool InHoop(Vector2 ball) {
  Scene* scene = Scene::Active();
  if (!scene) return false;
  for (BasketScript* b : scene->FindObjectsOfType<BasketScript>()) {
    if (!b->gameObject->activeInHierarchy() || !b->enabled()) continue;
    Vector3 at = b->transform()->position();
    if (std::fabs(ball.x - at.x) < 1.1f && ball.y < at.y + 0.2f && ball.y > at.y - 1.4f) return true;
  }
  return false;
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
  // Paused by the player (or a script): leave the pause page alone.
  if (Time::timeScale == 0) return;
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
  float gPlay = dp ? Physics2D::gravity.y * dp->ingameGravityScale : g;
  if (g >= 0) g = gPlay;

  // Taps that get the ball nowhere (wedged against a ramp or a wall, or thrown back up a
  // funnel the plan does not see): hold off and let it roll, longer each time it stays stuck.
  if (p.y < lowest_ - 0.5f) {
    lowest_ = p.y;
    framesSinceProgress_ = 0;
    stalls_ = 0;
  } else if (++framesSinceProgress_ > 180) {
    stalls_ = std::min(stalls_ + 1, 4);
    holdFrames_ = 75 * stalls_;
    framesSinceProgress_ = 0;
  }
  if (holdFrames_ > 0) {
    if (std::getenv("ZORBLY_AUTOPLAY_TRACE") && holdFrames_ % 25 == 0)
      std::fprintf(stderr, "hold %d ball %.2f %.2f v %.2f %.2f\n", holdFrames_, p.x, p.y, v.x, v.y);
    --holdFrames_;
    return;
  }
  // Resting on a ledge: nothing will happen until the ball is tapped off it.
  restingFrames_ = v.magnitude() < 0.05f ? restingFrames_ + 1 : 0;
  bool tap = restingFrames_ > 30;
  if (InHoop(p)) {
    tap = false;  // let the pass finish
  } else if (BasketScript* basket = NextBasket(p)) {
    Vector3 b = basket->transform()->position();
    // Plan the next one or two taps (each goes to the other side): now, in k frames, or none
    // before the hoop. A plan is judged by how far from the hoop's centre the ball comes down
    // through it; a tap is only made while the ball is still above the hoop.
    const float inf = std::numeric_limits<float>::infinity();
    Flight now{p, v, g};
    auto miss = [&](const Flight& f) {
      float t = f.TimeDownTo(b.y);
      return t < 0 ? inf : std::fabs(f.After(t).p.x - b.x);
    };
    auto tapped = [&](const Flight& f, int s) { return Flight{f.p, {sideways * s / mass, push / mass}, gPlay}; };
    float best = miss(now);
    int bestK = -1;  // -1: no tap before the hoop
    for (int k1 = 0; k1 <= 45; k1 += 2) {
      Flight before = now.After(k1 * kStep);
      if (before.p.y < b.y + 0.3f) break;
      Flight one = tapped(before, side);
      float cost = 0.01f * static_cast<float>(k1);  // sooner is simpler
      float err = miss(one) + cost;
      for (int k2 = 6; k2 <= 60 && err > 0.05f; k2 += 2) {
        Flight mid = one.After(k2 * kStep);
        if (mid.p.y < b.y + 0.3f) break;
        err = std::min(err, miss(tapped(mid, -side)) + cost + 0.005f * static_cast<float>(k2));
      }
      if (err < best) {
        best = err;
        bestK = k1;
      }
    }
    if (std::getenv("ZORBLY_AUTOPLAY_TRACE"))
      std::fprintf(stderr, "ball %.2f %.2f v %.2f %.2f basket %.2f %.2f best %.2f k %d side %d\n", p.x, p.y, v.x, v.y, b.x,
                   b.y, best, bestK, side);
    if (bestK == 0) tap = true;
    // Nothing brings it down through the hoop from here: lift it and try again.
    if (best == inf && p.y - b.y < 0.9f && v.y < 0) tap = true;
  } else {
    // Nothing to aim at yet: keep the fall gentle until the course ahead appears.
    tap = tap || v.y < -9.0f;
  }
  if (!tap) return;
  TapScreen();
  framesSinceTap_ = 0;
  ++taps_;
}

void Autoplay::RunEnded(int score) {
  inRun_ = false;
  lowest_ = std::numeric_limits<float>::infinity();
  framesSinceProgress_ = holdFrames_ = stalls_ = 0;
  sawAlive_ = false;
  framesDead_ = 0;
  scores_.push_back(score);
  std::printf("autoplay: run %zu ended with score %d\n", scores_.size(), score);
  std::fflush(stdout);
}

}  // namespace zorbly
