#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/GameEnums.h"
#include "core/GameManager.h"
#include "field/BasketScript.h"
#include "field/CollisionTrigger.h"
#include "menus/ContinueCheckPopup.h"
#include "menus/UIManager.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "player/DefaultPlayer.h"
#include "player/PlayerManager.h"
#include "services/AdsManager.h"

namespace zorbly {
namespace {

constexpr int kMenuDelayFrames = 40;      // let a page finish its show clip before pressing
constexpr int kReadFrames = 3 * 60;       // a page or hint after a death is read this long
constexpr int kMinFramesBetweenTaps = 9;  // a player's thumb cannot tap every frame
constexpr int kGiveUpDeadFrames = 6 * 60; // a dead ball with no way on: go back to the menu
constexpr int kStuckFrames = 3 * 60;      // no lower than before for this long: the ball is stuck
constexpr int kDropFrames = 20 * 60;      // the longest it lets a stuck ball drop before planning again
constexpr int kTiredFrames = 30 * 60;     // a run this long: it plays for the end (see Play)
constexpr int kTargetFrames = 3 * 60;     // the longest it steers at one obstacle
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

// Whether `list` holds `x` (compared by address: a reference and a plain pointer to the same
// object are the same entry).
template <class T>
bool Contains(const std::vector<Ref<T>>& list, const T* x) {
  return std::any_of(list.begin(), list.end(), [x](const Ref<T>& r) { return r.get() == x; });
}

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

// The next live, upright basket below the ball (the courses grow downward), leaving out the
// ones given up.
BasketScript* NextBasket(Vector2 ball, const std::vector<Ref<BasketScript>>& givenUp) {
  Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  BasketScript* best = nullptr;
  float bestY = -std::numeric_limits<float>::infinity();
  for (BasketScript* b : scene->FindObjectsOfType<BasketScript>()) {
    if (!b->gameObject->activeInHierarchy() || !b->enabled()) continue;
    if (Contains(givenUp, b)) continue;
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

// A live course button within reach of a ball stuck near it.
LevelButton* NearButton(Vector2 ball) {
  Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  for (LevelButton* b : scene->FindObjectsOfType<LevelButton>()) {
    if (!b->gameObject->activeInHierarchy()) continue;
    Vector3 at = b->transform()->position();
    if (std::fabs(at.y - ball.y) < 3.0f) return b;
  }
  return nullptr;
}

// The nearest live course button at the ball's height or below (it is gone once pressed; a
// ball resting on a gate sits a little above its button).
LevelButton* NextButton(Vector2 ball) {
  Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  LevelButton* best = nullptr;
  float bestY = -std::numeric_limits<float>::infinity();
  for (LevelButton* b : scene->FindObjectsOfType<LevelButton>()) {
    if (!b->gameObject->activeInHierarchy()) continue;
    float y = b->transform()->position().y;
    if (y < ball.y + 0.5f && y > bestY) {
      bestY = y;
      best = b;
    }
  }
  return best;
}

// The nearest live obstacle below the ball (tag "obstacle": touching it ends the run).
Collider2D* NextObstacle(Vector2 ball, const std::vector<Ref<Collider2D>>& missed) {
  Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  Collider2D* best = nullptr;
  float bestY = -std::numeric_limits<float>::infinity();
  for (Collider2D* c : scene->FindObjectsOfType<Collider2D>()) {
    if (!c->gameObject->activeInHierarchy() || !c->enabled() || c->isTrigger()) continue;
    if (!c->gameObject->CompareTag("obstacle")) continue;
    if (Contains(missed, c)) continue;
    Vector3 at = c->transform()->position();
    // Out of the ball's reach: a moving obstacle on its way in from the side.
    if (std::fabs(at.x) > kWallX) continue;
    float y = at.y;
    if (y < ball.y - 0.5f && y > bestY) {
      bestY = y;
      best = c;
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
  // The score on the game-over page is read before going on.
  bool gameOver = page == static_cast<int>(MenuPages::GameOverPage);
  if (framesOnPage_ < (gameOver ? kReadFrames : kMenuDelayFrames)) return;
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
    case MenuPages::GameOverPage:
      button = "HomeButton";
      break;
    default:
      // A page after the run (win, or one not built yet): back to the main page, as the
      // player would with the page's home button.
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
    // A continue brings the ball back higher up: it starts a new descent.
    lowest_ = std::numeric_limits<float>::infinity();
    framesSinceProgress_ = dropFrames_ = secondTapIn_ = 0;
    // The continue offer: every second one is taken when a video is ready (the first is
    // always left alone, for scripts that answer it); the others are left to run out.
    // Either way the game decides, so it is no reason to give up.
    UIManager* ui = UIManager::Instance();
    if (ui->IsContinuePopupAvtive()) {
      framesDead_ = 0;
      if (!offerSeen_) {
        offerSeen_ = true;
        ++offers_;
        framesOnOffer_ = 0;
      }
      AdsManager* ads = gm->adsManager.get();
      auto* popup = dynamic_cast<ContinueCheckPopup*>(ui->continuePopup.get());
      std::string why;
      if (++framesOnOffer_ == kMenuDelayFrames && offers_ % 2 == 0 && ads && ads->IsRewardVideoAvailable()) {
        if (UI::PressButton("ContinueButton", &why)) Log::Info("autoplay: continue pressed");
        else Log::Info("autoplay: " + why);
      }
      // Continue pressed (a script's tap can do it too) with no video to show: the offer
      // waits for ever, so it is declined.
      bool stalled = popup && popup->IsOffering() && !popup->timerStarted && !(ads && ads->onVideoClosed);
      stalledFrames_ = stalled ? stalledFrames_ + 1 : 0;
      if (stalledFrames_ >= kMenuDelayFrames && stalledFrames_ % 30 == kMenuDelayFrames % 30 &&
          !UI::PressButton("DeclineButton", &why))
        Log::Info("autoplay: " + why);  // tried again twice a second (a script may hold the pointer)
      return;
    }
    offerSeen_ = false;
    // After the death the game decides on its own; a ball left dead for long means nothing
    // more will happen in this run.
    if (framesDead_ == kGiveUpDeadFrames) ui->ChangePage(MenuPages::MainPage);
    return;
  }
  // Paused by the player (or a script): leave the pause page alone.
  if (Time::timeScale == 0) return;
  if (!inRun_) runStartFrame_ = Time::frameCount;
  inRun_ = true;
  sawAlive_ = true;
  framesDead_ = 0;
  Rigidbody2D* rb = player->rb.get();
  Vector2 p = rb->position(), v = rb->velocity();
  // Resting: nothing will happen until the ball is tapped off whatever holds it.
  restingFrames_ = v.magnitude() < 0.05f ? restingFrames_ + 1 : 0;

  // Stuck: the ball has not got lower for a while, whatever the plan says (wedged under a ramp
  // by the plan's taps, resting in a tray, aiming in vain at a basket something covers, thrown
  // back up out of a funnel the plan does not see). Then it gives up the basket it was aiming
  // at and lets the ball drop until it gets lower: no taps while it moves, so it rolls and
  // falls down to the next gap; a tap (now and then two, as a pit needs) only when it rests,
  // or every couple of seconds when it keeps moving without getting lower.
  if (p.y < lowest_ - 1.0f) {
    lowest_ = p.y;
    framesSinceProgress_ = 0;
    dropFrames_ = 0;
  } else if (dropFrames_ == 0 && ++framesSinceProgress_ > kStuckFrames) {
    dropFrames_ = kDropFrames;
    nextDropTap_ = 150;
    framesSinceProgress_ = 0;
    if (aim_) givenUp_.push_back(aim_);
  }
  static const bool trace = std::getenv("ZORBLY_AUTOPLAY_TRACE") != nullptr;
  if (dropFrames_ > 0) {
    --dropFrames_;
    if (trace && dropFrames_ % 25 == 0)
      std::fprintf(stderr, "drop %d ball %.2f %.2f v %.2f %.2f\n", dropFrames_, p.x, p.y, v.x, v.y);
    if (framesSinceTap_ < kMinFramesBetweenTaps) return;
    bool second = secondTapIn_ > 0 && --secondTapIn_ == 0;
    // Bouncing in place (a trampoline) counts as resting once it has gone on for a while.
    if (!second && restingFrames_ < 20 && framesSinceTap_ < nextDropTap_) return;
    if (!second) {
      random_ = random_ * 1664525u + 1013904223u;
      unsigned r = random_ >> 16;
      secondTapIn_ = r % 2 ? 8 + static_cast<int>(r / 2 % 12) : 0;
      nextDropTap_ = 90 + static_cast<int>(r / 32 % 60);
      // A course button near by opens the way (a gate it rests on): hop towards it. Taps
      // alternate sides, so a tap to the wrong side is followed at once by one to the right side.
      if (LevelButton* button = NearButton(p)) {
        auto* dp = dynamic_cast<DefaultPlayer*>(player);
        int next = dp && dp->normalTap ? -dp->modifier : 1;
        bool toward = (button->transform()->position().x > p.x) == (next > 0);
        secondTapIn_ = toward ? 0 : 1;
        nextDropTap_ = 30;  // and keep hopping: a slow roll back on the gate is no rest
      }
    }
    TapScreen();
    framesSinceTap_ = 0;
    ++taps_;
    return;
  }
  if (framesSinceTap_ < kMinFramesBetweenTaps) return;

  float g = Physics2D::gravity.y * rb->gravityScale;
  auto* dp = dynamic_cast<DefaultPlayer*>(player);
  if (dp && dp->inIdleState) {  // waiting for the tap that resumes play
    // After a continue it reads the tap hint first, as a player would.
    if (UIManager::Instance()->IsContinuePopupAvtive() && ++framesIdle_ < kReadFrames) return;
    framesIdle_ = 0;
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

  bool tap = restingFrames_ > 30;
  aim_ = nullptr;
  // Plans the next one or two taps (each goes to the other side) that bring the ball down
  // through `target`: now, in k frames, or none before it. A plan is judged by how far from
  // the target the ball comes down through its height; a tap is only made while the ball is
  // still above it.
  auto steerTo = [&](Vector3 b) {
    const float inf = std::numeric_limits<float>::infinity();
    Flight now{p, v, g};
    auto miss = [&](const Flight& f) {
      float t = f.TimeDownTo(b.y);
      return t < 0 ? inf : std::fabs(f.After(t).p.x - b.x);
    };
    auto tapped = [&](const Flight& f, int s) { return Flight{f.p, {sideways * s / mass, push / mass}, gPlay}; };
    float best = miss(now);
    int bestK = -1;  // -1: no tap before the target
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
    if (trace)
      std::fprintf(stderr, "ball %.2f %.2f v %.2f %.2f target %.2f %.2f best %.2f k %d side %d\n", p.x, p.y, v.x, v.y,
                   b.x, b.y, best, bestK, side);
    if (bestK == 0) tap = true;
    // Nothing brings it down through the target from here: lift it and try again.
    if (best == inf && p.y - b.y < 0.9f && v.y < 0) tap = true;
  };
  // A run that has gone on for long: the player has had its fun and plays for the end, steering
  // the ball onto the next obstacle below. The demo and the long checks then go through a run's
  // end and the pages after it every minute or so, rather than play one good run for many minutes.
  bool tired = Time::frameCount - runStartFrame_ > kTiredFrames;
  // A gate across the course opens when the ball touches its button: when one lies between the
  // ball and what it aims at, the button comes first.
  LevelButton* gate = NextButton(p);
  auto beforeGate = [&](float y) { return !gate || y > gate->transform()->position().y; };
  // Straight down at the button until that has failed for a few seconds (a ledge over it
  // throws the ball back up), then down onto the gate's other side, from where it hops along
  // the gate to the button; and so on in turn.
  framesOnGate_ = gate && gate == gate_.get() ? framesOnGate_ + 1 : 0;
  gate_ = gate;
  // On the gate beside its button: hop along the gate to it. Taps alternate sides, so a hop
  // the wrong way is followed at once by one the right way.
  if (gate) {
    Vector3 at = gate->transform()->position();
    bool onGate = p.y - at.y < 1.2f && std::fabs(p.x - at.x) > 0.4f;
    if (onGate && (hopAgain_ || v.magnitude() < 1.5f)) {
      hopAgain_ = (at.x > p.x) != (side > 0);
      if (trace) std::fprintf(stderr, "hop ball %.2f %.2f v %.2f %.2f button %.2f %.2f side %d\n", p.x, p.y, v.x, v.y, at.x, at.y, side);
      TapScreen();
      framesSinceTap_ = 0;
      ++taps_;
      return;
    }
  }
  hopAgain_ = false;
  auto toGate = [&] {
    Vector3 at = gate->transform()->position();
    if (framesOnGate_ / kTargetFrames % 2 == 1) at.x = at.x > 0 ? -2.0f : 2.0f;
    return at;
  };
  if (tired) {
    // One it has not met after a few seconds is in a place the ball cannot get to (behind a
    // ledge, under a tray): it tries the next one.
    Collider2D* obstacle = NextObstacle(p, missed_);
    if (obstacle && beforeGate(obstacle->transform()->position().y)) {
      framesOnTarget_ = obstacle == target_.get() ? framesOnTarget_ + 1 : 0;
      target_ = obstacle;
      if (framesOnTarget_ > kTargetFrames) {
        missed_.push_back(target_);
        framesOnTarget_ = 0;
      }
      steerTo(obstacle->transform()->position());
    } else if (gate) {
      steerTo(toGate());
    }
  } else if (InHoop(p)) {
    tap = false;  // let the pass finish
  } else if (BasketScript* basket = NextBasket(p, givenUp_)) {
    aim_ = basket;
    Vector3 at = basket->transform()->position();
    steerTo(beforeGate(at.y) ? at : toGate());
  } else if (gate) {
    steerTo(toGate());
  }
  // Nothing to aim at: the ball falls freely (under the controller's speed cap) until the
  // course ahead shows a basket; slowing it down there only made runs drag on.
  if (!tap) return;
  TapScreen();
  framesSinceTap_ = 0;
  ++taps_;
}

void Autoplay::RunEnded(int score) {
  inRun_ = false;
  lowest_ = std::numeric_limits<float>::infinity();
  framesSinceProgress_ = dropFrames_ = secondTapIn_ = 0;
  givenUp_.clear();
  aim_ = nullptr;
  missed_.clear();
  target_ = nullptr;
  gate_ = nullptr;
  framesOnTarget_ = 0;
  sawAlive_ = false;
  framesDead_ = 0;
  scores_.push_back(score);
  // The frame and the run's length in frames, for the checks that play goes on.
  std::printf("autoplay: run %zu ended with score %d at frame %lld after %lld frames\n", scores_.size(), score,
              Time::frameCount, Time::frameCount - runStartFrame_);
  std::fflush(stdout);
}

}  // namespace zorbly
