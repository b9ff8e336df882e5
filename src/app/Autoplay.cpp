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
#include "levels/LayerPrefab.h"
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
#include "player/FlappyPlayer.h"
#include "player/HoldPlayer.h"
#include "player/LimitPlayer.h"
#include "player/PlayerManager.h"
#include "player/TimePlayer.h"
#include "player/WallToWall.h"
#include "services/AdsManager.h"

namespace zorbly {
namespace {

constexpr int kMenuDelayFrames = 40;      // let a page finish its show clip before pressing
constexpr int kReadFrames = 3 * 60;       // a page or hint after a death is read this long
constexpr int kMinFramesBetweenTaps = 9;  // a player's thumb cannot tap every frame
constexpr int kGiveUpDeadFrames = 6 * 60; // a dead ball with no way on: go back to the menu
constexpr int kTrappedFrames = 40 * 60;   // a live ball no lower for this long is trapped: give the run up
constexpr int kStuckFrames = 3 * 60;      // no lower than before for this long: the ball is stuck
constexpr int kDropFrames = 8 * 60;       // the longest it lets a stuck ball drop before planning again
constexpr float kNewDescent = 12;         // this far above the lowest it has been: a new descent
constexpr int kTiredFrames = 30 * 60;     // a run this long: it plays for the end (see Play)
constexpr int kTargetFrames = 3 * 60;     // the longest it steers at one obstacle
constexpr int kGateFrames = 15 * 60;      // how long a gate may hold it up before it counts as stuck
constexpr float kWallX = 3.9f;            // where the ball's centre bounces off the side walls
constexpr float kBallRadius = 0.38f;      // the ball's, when it has no circle collider
constexpr int kLookFrames = 12;           // how long what it saw of the course stays good
constexpr float kLookDown = 14;           // how far below the ball it looks
constexpr int kBlockedFrames = 40;        // no clear way to an obstacle for this long: the next one
constexpr int kPartsFrames = 30;          // how often it searches the scene for the course's parts
constexpr float kClearance = 0.15f;       // how far from anything in the way its flights should pass

constexpr float kOverTop = 3;            // how far over the top of the course a tap may lift the ball
constexpr float kDefaultPush = 10.6f;    // the default ball's upward impulse (a hold ball is held for as much)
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

// True when `frames` frames have gone since frame `since` (or the frame count started again).
bool Since(long long since, int frames) { return Time::frameCount - since >= frames || Time::frameCount < since; }

// The live baskets, course buttons and obstacles (tag "obstacle": touching one ends the run).
// The scene is searched every few frames (the course grows a layer every few seconds); in
// between, what was found is used, less what has gone since.
struct CourseParts {
  std::vector<BasketScript*> baskets;
  std::vector<LevelButton*> buttons;
  std::vector<Collider2D*> obstacles;
  float top = std::numeric_limits<float>::infinity();  // the top edge of the highest live layer
  long long frame = -1;  // the lists above are for this frame
  long long searched = std::numeric_limits<long long>::min() / 2;
  std::vector<Ref<Component>> found;

  void Gather() {
    if (frame == Time::frameCount) return;
    frame = Time::frameCount;
    if (Since(searched, kPartsFrames)) {
      searched = Time::frameCount;
      found.clear();
      if (Scene* scene = Scene::Active())
        for (Component* c : scene->components())
          if (c && (FastCast<BasketScript>(c) || FastCast<LevelButton>(c) || FastCast<LayerPrefab>(c) ||
                    (FastCast<Collider2D>(c) && c->gameObject->CompareTag("obstacle"))))
            found.emplace_back(c);
    }
    baskets.clear();
    buttons.clear();
    obstacles.clear();
    top = -std::numeric_limits<float>::infinity();
    for (const Ref<Component>& r : found) {
      Component* c = r.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      if (auto* l = FastCast<LayerPrefab>(c)) top = std::max(top, l->transform()->position().y + l->LayerSize * 0.5f);
      else if (auto* b = FastCast<BasketScript>(c)) baskets.push_back(b);
      else if (auto* l = FastCast<LevelButton>(c)) buttons.push_back(l);
      else if (auto* k = FastCast<Collider2D>(c); k && !k->isTrigger()) obstacles.push_back(k);
    }
  }
};

// True when `p` is one of `list` (compared through get(): a Ref also converts to a pointer, so
// comparing it with one directly can be read two ways).
template <class T>
bool Listed(const std::vector<Ref<T>>& list, const T* p) {
  return std::any_of(list.begin(), list.end(), [p](const Ref<T>& r) { return r.get() == p; });
}

// True while the ball is in or just under the hoop of a live basket: a tap then would throw
// it back up through the hoop before the pass has counted.
bool InHoop(const CourseParts& parts, Vector2 ball) {
  for (BasketScript* b : parts.baskets) {
    Vector3 at = b->transform()->position();
    if (std::fabs(ball.x - at.x) < 1.1f && ball.y < at.y + 0.2f && ball.y > at.y - 1.4f) return true;
  }
  return false;
}

// The next live, upright basket below the ball (the courses grow downward), leaving out the
// ones given up.
BasketScript* NextBasket(const CourseParts& parts, Vector2 ball, const std::vector<Ref<BasketScript>>& givenUp) {
  BasketScript* best = nullptr;
  float bestY = -std::numeric_limits<float>::infinity();
  for (BasketScript* b : parts.baskets) {
    if (Listed(givenUp, b)) continue;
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
LevelButton* NearButton(const CourseParts& parts, Vector2 ball) {
  for (LevelButton* b : parts.buttons)
    if (std::fabs(b->transform()->position().y - ball.y) < 3.0f) return b;
  return nullptr;
}

// The nearest live course button at the ball's height or below (it is gone once pressed; a
// ball resting on a gate sits a little above its button).
LevelButton* NextButton(const CourseParts& parts, Vector2 ball) {
  LevelButton* best = nullptr;
  float bestY = -std::numeric_limits<float>::infinity();
  for (LevelButton* b : parts.buttons) {
    float y = b->transform()->position().y;
    if (y < ball.y + 0.5f && y > bestY) {
      bestY = y;
      best = b;
    }
  }
  return best;
}

// The nearest live obstacle below the ball.
Collider2D* NextObstacle(const CourseParts& parts, Vector2 ball, const std::vector<Ref<Collider2D>>& missed) {
  Collider2D* best = nullptr;
  float bestY = -std::numeric_limits<float>::infinity();
  for (Collider2D* c : parts.obstacles) {
    if (Listed(missed, c)) continue;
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

// Low in the middle of the screen, away from the pause button in the top corner.
Vector2 TapPoint() { return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.3f}; }

void TapScreen() {
  Input::PointerDown(0, TapPoint());
  Input::PointerUp(0, TapPoint());  // the input layer holds the release back to the next frame
}

}  // namespace

void Autoplay::PressScreen() { Input::PointerDown(0, TapPoint()); }

void Autoplay::LiftFinger() { Input::PointerUp(0, TapPoint()); }

// What the next tap does with the ball's controller, worked out from its fields (never from
// its budget checks, which start the die counter when they say no).
struct TapControls {
  float push = 0, sideways = 0;  // the impulse a tap gives: up, and sideways times the side
  float gravityScale = 0;        // while the ball plays
  int side = 1, side2 = -1;      // the side of the next push and of the one after (0: straight up)
  int holdFrames = 0;            // hold to jump: frames the finger rests before it is lifted
  bool spent = false;            // out of time or taps: the controller refuses taps
};

TapControls TapControlsOf(const BasePlayer* player, Vector2 p) {
  TapControls c;
  auto* tp = dynamic_cast<const TapPlayer*>(player);
  if (!tp) return c;
  c.push = tp->pushForce;
  c.sideways = tp->degree;
  c.gravityScale = tp->ingameGravityScale;
  // The default rule: the other side, or against the last frame's motion.
  c.side = tp->normalTap ? -tp->modifier : (tp->lastPosition.x > p.x ? 1 : -1);
  c.side2 = tp->normalTap ? -c.side : c.side;
  if (dynamic_cast<const WallToWall*>(tp)) {
    c.side = c.side2 = tp->modifier;  // one side until a wall turns it
  } else if (dynamic_cast<const FlappyPlayer*>(tp)) {
    c.side = c.side2 = 0;
  } else if (auto* hold = dynamic_cast<const HoldPlayer*>(tp)) {
    // A hold that lifts the ball as high as a default tap would, within the longest hold that
    // still counts.
    float seconds = std::min(hold->maxMupltiplier, hold->pushForce > 0 ? kDefaultPush / hold->pushForce : 0.0f);
    c.holdFrames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
    c.push = hold->pushForce * static_cast<float>(c.holdFrames) / 60;
  } else if (auto* timed = dynamic_cast<const TimePlayer*>(tp)) {
    c.spent = timed->currentTime <= 0;
  } else if (auto* limited = dynamic_cast<const LimitPlayer*>(tp)) {
    c.spent = limited->currentTries <= 0;
  }
  return c;
}

namespace {

// The piece of the course an object belongs to: the child of its layer's root that holds it (a
// gate, a ledge, a basket with its rims, a spinner with its blades), or the object itself
// outside any layer.
const GameObject* PieceOf(const GameObject* g) {
  for (const GameObject* o = g; o;) {
    const GameObject* up = o->parentObject();
    if (!up) break;
    if (up->GetComponent<LayerPrefab>()) return o;
    o = up;
  }
  return g;
}

// A plan of taps: the first in k1 frames (-1: none before the target), the second k2 frames
// after it (-1: none); err is how far from the target it brings the ball down, plus a little
// for every frame waited.
struct Plan {
  float err;
  int k1, k2;
  bool ruledOut = false;  // its flight meets something on the way
};

}  // namespace

// What the player sees of the course near the ball: for columns across the course, the
// stretches that solid colliders fill, found with one ray cast down and one up per column. A
// plan's flight is checked against it, so the player knows what a ledge, a ramp or a trampoline
// in the way would do to it. Looked at again every few frames (things move).
struct CourseView {
  static constexpr int kColumns = 33;
  static constexpr float kLeft = -4.0f, kSpacing = 0.25f;  // columns at x = -4.0, -3.75, ... 4.0
  static constexpr int kMaxSpans = 8;
  struct Span {
    float lo, hi;
    const GameObject* piece;  // compared, never followed: it may be gone by the next look
    bool obstacle;            // touching it ends the run
  };
  struct Column {
    int count = 0;
    Span spans[kMaxSpans];
  };
  Column columns[kColumns];
  float top = 0, bottom = 0;
  long long frame = std::numeric_limits<long long>::min() / 2;  // when it was looked at
  std::vector<Plan> plans;  // the planner's scratch list
  CourseParts parts;

  static float ColumnX(int c) { return kLeft + kSpacing * static_cast<float>(c); }

  void Look(float from, float to, const Rigidbody2D* ball) {
    top = from;
    bottom = to;
    frame = Time::frameCount;
    bool triggers = Physics2D::queriesHitTriggers;
    Physics2D::queriesHitTriggers = false;  // zones and hoops do not stop a ball
    float depth = top - bottom;
    for (int c = 0; c < kColumns; ++c) {
      Column& col = columns[c];
      col.count = 0;
      float x = ColumnX(c);
      std::vector<RaycastHit2D> down = Physics2D::RaycastAll({x, top}, {0, -1}, depth);
      std::vector<RaycastHit2D> up = Physics2D::RaycastAll({x, bottom}, {0, 1}, depth);
      auto add = [&](float lo, float hi, const Collider2D* c) {
        if (col.count < kMaxSpans) col.spans[col.count++] = {lo, hi, PieceOf(c->gameObject), c->gameObject->CompareTag("obstacle")};
      };
      // A collider's top is where the ray from above meets it, its bottom where the ray from
      // below does; one the window's edge cuts is met from one side only.
      for (const RaycastHit2D& h : down) {
        if (h.rigidbody == ball) continue;
        float lo = bottom;
        for (const RaycastHit2D& u : up)
          if (u.collider == h.collider) lo = u.point.y;
        add(lo, h.point.y, h.collider);
      }
      for (const RaycastHit2D& u : up) {
        if (u.rigidbody == ball) continue;
        bool seen = false;
        for (const RaycastHit2D& h : down) seen |= h.collider == u.collider;
        if (!seen) add(u.point.y, top, u.collider);
      }
    }
    Physics2D::queriesHitTriggers = triggers;
  }

  // What a ball of radius r centred at p would touch, or null (also outside the window).
  const Span* Touches(Vector2 p, float r) const {
    if (p.y - r > top || p.y + r < bottom) return nullptr;
    int c0 = std::max(0, static_cast<int>(std::ceil((p.x - r - kLeft) / kSpacing)));
    int c1 = std::min(kColumns - 1, static_cast<int>(std::floor((p.x + r - kLeft) / kSpacing)));
    for (int c = c0; c <= c1; ++c) {
      float dx = ColumnX(c) - p.x, h2 = r * r - dx * dx;
      if (h2 <= 0) continue;
      float h = std::sqrt(h2);
      const Column& col = columns[c];
      for (int i = 0; i < col.count; ++i)
        if (col.spans[i].lo < p.y + h && col.spans[i].hi > p.y - h) return &col.spans[i];
    }
    return nullptr;
  }

  // The piece a ball dropped straight down from height y in column c lands on (null: nothing in
  // the window, or y is inside something).
  const GameObject* Under(int c, float y) const {
    const Column& col = columns[c];
    const Span* best = nullptr;
    for (int i = 0; i < col.count; ++i) {
      const Span& s = col.spans[i];
      if (s.lo <= y && s.hi >= y) return nullptr;
      if (s.hi < y && (!best || s.hi > best->hi)) best = &s;
    }
    return best ? best->piece : nullptr;
  }
};

namespace {

// Where the player wants the ball to come down, and the pieces of the course it may touch
// there (the basket's rims, the gate under its button, the obstacle itself).
struct Aim {
  Vector3 at;
  float slack = 0;  // coming down this far either side of `at` is as good
  const GameObject* pieces[4] = {};
  int count = 0;
  bool anyObstacle = false;  // playing for the end: any obstacle will do
  void Add(const GameObject* g) {
    if (g && count < 4) pieces[count++] = PieceOf(g);
  }
  bool Accepts(const GameObject* piece) const { return std::find(pieces, pieces + count, piece) != pieces + count; }
};

// What the planner decided this frame.
struct Steering {
  bool tapNow = false;
  bool clear = false;  // the plan's flight meets nothing on the way (as far as the view tells)
  float err = std::numeric_limits<float>::infinity();  // the plan's (see Plan)
  int k = -1;                                           // frames to its first tap (-1: none)
  int checks = 0;                                       // flights flown against the view
};

// The ball, and what a tap does to it: the motion is zeroed, then `kick` goes to the next side
// (`side`, then `side2` for the tap after it; 0 pushes straight up).
struct Ball {
  Flight now;
  Vector2 kick;
  int side, side2;
  int lead;       // frames from pressing to the push (a hold controller pushes on release)
  float gPlay;
  float radius;   // the ball's, with the clearance its flights keep from anything in the way
  bool touching;  // against something now (rolling, resting): its first flight is not judged
  Flight Tapped(const Flight& f, int s) const { return Flight{f.p, {kick.x * static_cast<float>(s), kick.y}, gPlay}; }
};

constexpr int kMaxChecks = 8;  // flights checked against the view per frame, at most

// The place on the aim's pieces (a gate) nearest aim.at that a ball dropped straight down from
// height y lands on, across its whole width: aim.at and aim.slack become the first two units
// of that stretch, from its end nearest aim.at. False when no such place is in sight.
bool OpenLanding(const CourseView& view, float y, Aim* aim) {
  constexpr int n = CourseView::kColumns;
  bool open[n] = {};
  for (int c = 2; c + 2 < n; ++c) {
    open[c] = std::fabs(CourseView::ColumnX(c)) <= kWallX;
    for (int d = -2; d <= 2 && open[c]; ++d) open[c] = aim->Accepts(view.Under(c + d, y));
  }
  auto from = [&](int c) { return std::fabs(CourseView::ColumnX(c) - aim->at.x); };
  int near = -1;
  for (int c = 0; c < n; ++c)
    if (open[c] && (near < 0 || from(c) < from(near))) near = c;
  if (near < 0) return false;
  int dir = CourseView::ColumnX(near) > aim->at.x ? 1 : -1, far = near;
  while (far + dir >= 0 && far + dir < n && open[far + dir] &&
         std::fabs(CourseView::ColumnX(far + dir) - CourseView::ColumnX(near)) <= 2.0f)
    far += dir;
  aim->at.x = 0.5f * (CourseView::ColumnX(near) + CourseView::ColumnX(far));
  aim->slack = 0.5f * std::fabs(CourseView::ColumnX(far) - CourseView::ColumnX(near));
  return true;
}

// Plans the next one or two taps (each goes to the other side) that bring the ball down through
// the aim: now, in k frames, or none before it. Plans are judged in closed form by how far from
// the aim the ball comes down through its height; the best ones are then flown against the view,
// and the best whose flight meets nothing but the aim's own pieces is taken. When none does, it
// does not tap: the ball falls or rolls on, out of a place where taps would only keep it (wedged
// under a ramp, bouncing on a trampoline over the aim).
Steering Steer(CourseView& view, const Ball& ball, const Aim& aim) {
  const float inf = std::numeric_limits<float>::infinity();
  const Vector3 b = aim.at;
  auto miss = [&](const Flight& f) {
    float t = f.TimeDownTo(b.y);
    return t < 0 ? inf : std::max(0.0f, std::fabs(f.After(t).p.x - b.x) - aim.slack);
  };
  // The candidates: no tap, and for each moment of the first tap the two best ways on from it.
  std::vector<Plan>& plans = view.plans;
  plans.clear();
  plans.push_back({miss(ball.now), -1, -1});
  // A push comes `lead` frames after the press at the soonest (a finger held, then lifted).
  const int first = ball.lead + ball.lead % 2;
  for (int k1 = first; k1 <= first + 45; k1 += 2) {
    Flight before = ball.now.After(static_cast<float>(k1) * kStep);
    if (before.p.y < b.y + 0.3f) break;
    Flight one = ball.Tapped(before, ball.side);
    float cost = 0.01f * static_cast<float>(k1 - first);  // sooner is simpler
    Plan best{miss(one) + cost, k1, -1}, next{inf, k1, -1};
    for (int k2 = std::max(6, first + 4); k2 <= 60 + first && best.err > 0.05f; k2 += 2) {
      Flight mid = one.After(static_cast<float>(k2) * kStep);
      if (mid.p.y < b.y + 0.3f) break;
      Plan plan{miss(ball.Tapped(mid, ball.side2)) + cost + 0.005f * static_cast<float>(k2), k1, k2};
      if (plan.err < best.err) {
        next = best;
        best = plan;
      } else if (plan.err < next.err) {
        next = plan;
      }
    }
    plans.push_back(best);
    if (next.err < inf) plans.push_back(next);
  }
  // Stable: of plans that do equally well the one without a tap (first in the list) wins, so a
  // tap that changes nothing (a straight-up push over the aim) is not made.
  std::stable_sort(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) { return a.err < b.err; });
  // The flight of a plan, leg by leg, sampled every other frame: -1 when it gets to the aim (or
  // below the view) meeting nothing else, else the leg it meets something in and the frame.
  struct Block {
    int leg = -1, frame = 0;
  };
  auto fly = [&](const Plan& plan) {
    Flight legs[3] = {ball.now, {}, {}};
    float lasts[3] = {0, 0, 0};
    int n = 1;
    if (plan.k1 < 0) {
      lasts[0] = ball.now.TimeDownTo(b.y);
    } else {
      lasts[0] = static_cast<float>(plan.k1) * kStep;
      legs[1] = ball.Tapped(ball.now.After(lasts[0]), ball.side);
      n = 2;
      if (plan.k2 >= 0) {
        lasts[1] = static_cast<float>(plan.k2) * kStep;
        legs[2] = ball.Tapped(legs[1].After(lasts[1]), ball.side2);
        n = 3;
      }
      lasts[n - 1] = legs[n - 1].TimeDownTo(b.y);
    }
    Block block;
    for (int leg = ball.touching ? 1 : 0; leg < n; ++leg) {
      for (int f = 2; lasts[leg] > 0; f += 2) {
        float t = std::min(static_cast<float>(f) * kStep, lasts[leg]);
        Vector2 at = legs[leg].After(t).p;
        if (at.y + ball.radius < view.bottom) return block;
        if (const CourseView::Span* span = view.Touches(at, ball.radius)) {
          if (aim.Accepts(span->piece) || (aim.anyObstacle && span->obstacle)) return block;
          block.leg = leg;
          block.frame = f;
          return block;
        }
        if (t >= lasts[leg]) break;
      }
    }
    return block;
  };
  Steering out;
  int chosen = -1;
  const Plan blindPlan = plans.front();
  for (int i = 0; i < static_cast<int>(plans.size()) && plans[i].err < inf && out.checks < kMaxChecks; ++i) {
    if (plans[i].ruledOut) continue;
    ++out.checks;
    Block block = fly(plans[i]);
    if (block.leg < 0) {
      chosen = i;
      break;
    }
    // What else the meeting rules out: every plan that is still on that leg then.
    const Plan bad = plans[i];
    for (Plan& plan : plans) {
      bool same = block.leg == 0 ? plan.k1 < 0 || plan.k1 >= block.frame
                  : block.leg == 1 ? plan.k1 == bad.k1 && (plan.k2 < 0 || plan.k2 >= block.frame)
                                   : plan.k1 == bad.k1 && plan.k2 == bad.k2;
      plan.ruledOut |= same;
    }
  }
  const Plan use = chosen >= 0 ? plans[chosen] : blindPlan;
  out.clear = chosen >= 0;
  out.err = use.err;
  out.k = use.k1;
  out.tapNow = chosen >= 0 && use.k1 == first;
  // Nothing brings it down through the aim from here: lift it and try again.
  if (blindPlan.err == inf && ball.now.p.y - b.y < 0.9f && ball.now.v.y < 0) out.tapNow = true;
  return out;
}

}  // namespace

Autoplay::Autoplay() : view_(std::make_unique<CourseView>()) {}
Autoplay::~Autoplay() = default;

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
  // A finger held down for a hold controller: lifted when the hold is over, or at once off the
  // in-game page; nothing else is done meanwhile.
  if (holdLeft_ > 0) {
    if (--holdLeft_ > 0 && page == static_cast<int>(MenuPages::InGamePage)) return;
    holdLeft_ = 0;
    LiftFinger();
    return;
  }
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

  // Stuck: the ball has not got lower for a while, whatever the plan says (resting in a tray,
  // aiming in vain at a basket something covers, bouncing in a pit). Then it gives up the basket
  // it was aiming at and lets the ball drop until it gets lower: no taps while it moves, so it
  // rolls and falls down to the next gap; a tap (now and then two, as a pit needs) only when it
  // rests, or every couple of seconds when it keeps moving without getting lower. A ball lifted
  // far above the lowest it has been (by taps it did not make) starts a new descent, and a gate
  // holds it up for a while without that counting (the gate has ways of its own, below).
  if (p.y < lowest_ - 1.0f || p.y > lowest_ + kNewDescent) {
    lowest_ = p.y;
    framesSinceProgress_ = 0;
    dropFrames_ = 0;
    framesTrapped_ = 0;
  } else if (++framesTrapped_ > kTrappedFrames) {
    // Held where its controller cannot get it out (a flappy ball, which only goes straight up,
    // in a pit) and nothing on the course ends the run: the player gives the run up and goes
    // back to the main page, as it does with a ball left dead.
    Log::Info("autoplay: the ball is trapped; giving the run up");
    framesTrapped_ = 0;
    ++trapped_;
    UIManager::Instance()->ChangePage(MenuPages::MainPage);
    return;
  } else if (gateAimed_ && framesOnGate_ < kGateFrames) {
    framesSinceProgress_ = 0;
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
      std::fprintf(stderr, "%lld drop %d ball %.2f %.2f v %.2f %.2f\n", Time::frameCount, dropFrames_, p.x, p.y, v.x,
                   v.y);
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
      view_->parts.Gather();
      if (LevelButton* button = NearButton(view_->parts, p)) {
        int next = TapControlsOf(player, p).side;
        bool toward = (button->transform()->position().x > p.x) == (next > 0);
        secondTapIn_ = toward ? 0 : 1;
        nextDropTap_ = 30;  // and keep hopping: a slow roll back on the gate is no rest
      }
    }
    Tap(TapControlsOf(player, p));
    return;
  }
  if (framesSinceTap_ < kMinFramesBetweenTaps) return;

  float g = Physics2D::gravity.y * rb->gravityScale;
  auto* dp = dynamic_cast<TapPlayer*>(player);
  if (dp && dp->inIdleState) {  // waiting for the tap that resumes play
    // After a continue it reads the tap hint first, as a player would.
    if (UIManager::Instance()->IsContinuePopupAvtive() && ++framesIdle_ < kReadFrames) return;
    framesIdle_ = 0;
    Tap(TapControls{});  // a plain tap on the hint, whatever the controller
    return;
  }
  const TapControls controls = TapControlsOf(player, p);
  // Out of time or taps: one refused tap (it shows the notice, and a limited ball's die counter
  // starts with it), then no more until a pass brings the budget back.
  if (controls.spent) {
    if (!refused_) Tap(TapControls{});
    refused_ = true;
    return;
  }
  refused_ = false;
  float mass = rb->mass > 0 ? rb->mass : 1.0f;
  // The velocity a tap would give: the motion is zeroed, then the impulse goes to the next side.
  int side = controls.side;
  float push = controls.push, sideways = controls.sideways;
  float gPlay = dp ? Physics2D::gravity.y * controls.gravityScale : g;
  if (g >= 0) g = gPlay;
  float radius = kBallRadius;
  if (auto* circle = player->GetComponent<CircleCollider2D>())
    radius = circle->radius() * std::fabs(player->transform()->lossyScale().x);

  // The course around the ball, looked at again when what it saw is stale or no longer covers
  // the height a tap lifts the ball to.
  CourseView& view = *view_;
  view.parts.Gather();
  const CourseParts& parts = view.parts;
  float lift = push * push / (2 * mass * mass * -gPlay) + radius;
  if (Since(view.frame, kLookFrames) || p.y + lift > view.top || p.y - kLookDown * 0.5f < view.bottom)
    view.Look(p.y + lift + 0.3f, p.y - kLookDown, rb);
  // Flights are checked with a ball a little wider than it is: they are foreseen only roughly,
  // so passing close by an edge counts as meeting it. Already that close to something (rolling,
  // resting, sliding down a wall), its flight up to the first tap is not judged.
  float clearance = radius + kClearance;
  // A hold ball's push comes on the release, a frame after the hold's last resting frame.
  int lead = controls.holdFrames ? controls.holdFrames + 1 : 0;
  Ball ball{{p, v, g}, {sideways / mass, push / mass}, side, controls.side2, lead, gPlay, clearance,
            view.Touches(p, clearance + 0.05f) != nullptr};

  bool tap = restingFrames_ > 30;
  aim_ = nullptr;
  // Plans for an aim (see Steer).
  auto plan = [&](const Aim& aim, const char* what) {
    Steering s = Steer(view, ball, aim);
    if (trace)
      std::fprintf(stderr, "%lld ball %.2f %.2f v %.2f %.2f %s %.2f %.2f err %.2f k %d side %d clear %d checks %d\n",
                   Time::frameCount, p.x, p.y, v.x, v.y, what, aim.at.x, aim.at.y, s.err, s.k, side, s.clear, s.checks);
    return s;
  };
  // Steers at an aim; true when the plan taken meets nothing on its way there.
  auto steerTo = [&](const Aim& aim, const char* what) {
    Steering s = plan(aim, what);
    tap |= s.tapNow;
    return s.clear;
  };
  // A run that has gone on for long: the player has had its fun and plays for the end, steering
  // the ball onto the next obstacle below. The demo and the long checks then go through a run's
  // end and the pages after it every minute or so, rather than play one good run for many minutes.
  bool tired = Time::frameCount - runStartFrame_ > kTiredFrames;
  // A gate across the course opens when the ball touches its button: when one lies between the
  // ball and what it aims at, the button comes first.
  LevelButton* gate = NextButton(parts, p);
  auto beforeGate = [&](float y) { return !gate || y > gate->transform()->position().y; };
  framesOnGate_ = gate && gate == gate_.get() ? framesOnGate_ + 1 : 0;
  gate_ = gate;
  // On the gate beside its button: hop along the gate to it. Taps alternate sides, so a hop
  // the wrong way is followed at once by one the right way.
  if (gate) {
    Vector3 at = gate->transform()->position();
    bool onGate = p.y - at.y < 1.2f && std::fabs(p.x - at.x) > 0.4f;
    if (onGate && (hopAgain_ || v.magnitude() < 1.5f)) {
      hopAgain_ = (at.x > p.x) != (side > 0);
      if (trace)
        std::fprintf(stderr, "%lld hop ball %.2f %.2f v %.2f %.2f button %.2f %.2f side %d\n", Time::frameCount, p.x,
                     p.y, v.x, v.y, at.x, at.y, side);
      Tap(controls);
      return;
    }
  }
  hopAgain_ = false;
  // Down onto the gate: straight at the button while a plan gets there meeting nothing else;
  // else (a ledge or a trampoline over the button), or when that has not worked for a few
  // seconds, at the place on the gate nearest the button that the ball can drop straight down
  // to, from where it hops along the gate to the button; with nothing of the gate in sight, at
  // its other side.
  gateAimed_ = false;
  auto steerToGate = [&] {
    gateAimed_ = true;
    Aim aim;
    aim.at = gate->transform()->position();
    aim.slack = 0.3f;  // the button's half width, less a little
    aim.Add(gate->gameObject);
    for (const Ref<GameObject>& part : gate->ObjectsToHide) aim.Add(part.get());
    aim.anyObstacle = tired;
    if (framesOnGate_ / kTargetFrames % 2 == 0) {
      Steering s = plan(aim, "button");
      if (s.clear) {
        tap |= s.tapNow;
        return true;
      }
    }
    if (OpenLanding(view, std::min(p.y, view.top), &aim)) return steerTo(aim, "gate");
    aim.at.x = aim.at.x > 0 ? -2.0f : 2.0f;
    aim.slack = 0;
    return steerTo(aim, "gate-blind");
  };
  if (tired) {
    // One it cannot get to (behind a ledge, under a tray: no plan reaches it meeting nothing
    // else for a while, or it has not met it after a few seconds): it tries the next one.
    Collider2D* obstacle = NextObstacle(parts, p, missed_);
    if (obstacle && beforeGate(obstacle->transform()->position().y)) {
      framesOnTarget_ = obstacle == target_.get() ? framesOnTarget_ + 1 : 0;
      target_ = obstacle;
      Aim aim;
      aim.at = obstacle->transform()->position();
      aim.Add(obstacle->gameObject);
      aim.anyObstacle = true;
      blockedFrames_ = steerTo(aim, "obstacle") ? 0 : blockedFrames_ + 1;
      if (framesOnTarget_ > kTargetFrames || blockedFrames_ > kBlockedFrames) {
        missed_.push_back(target_);
        framesOnTarget_ = blockedFrames_ = 0;
      }
    } else if (gate) {
      steerToGate();
    }
  } else if (InHoop(parts, p)) {
    tap = false;  // let the pass finish
  } else if (BasketScript* basket = NextBasket(parts, p, givenUp_)) {
    aim_ = basket;
    Aim aim;
    aim.at = basket->transform()->position();
    aim.Add(basket->gameObject);
    if (beforeGate(aim.at.y)) steerTo(aim, "basket");
    else steerToGate();
  } else if (gate) {
    steerToGate();
  }
  // Nothing to aim at: the ball falls freely (under the controller's speed cap) until the
  // course ahead shows a basket; slowing it down there only made runs drag on.
  // Never lifted far out over the top of the course (a straight-up push could climb for ever).
  if (!tap || p.y + lift > parts.top + kOverTop) return;
  Tap(controls);
}

void Autoplay::Tap(const TapControls& controls) {
  if (controls.holdFrames > 0) {
    // Down now, lifted after the hold (Step counts it down): the push comes on the release.
    PressScreen();
    holdLeft_ = controls.holdFrames + 1;
  } else {
    TapScreen();
  }
  framesSinceTap_ = 0;
  ++taps_;
}

void Autoplay::RunEnded(int score) {
  inRun_ = false;
  lowest_ = std::numeric_limits<float>::infinity();
  framesSinceProgress_ = dropFrames_ = secondTapIn_ = framesTrapped_ = 0;
  givenUp_.clear();
  aim_ = nullptr;
  missed_.clear();
  target_ = nullptr;
  gate_ = nullptr;
  gateAimed_ = false;
  framesOnTarget_ = blockedFrames_ = 0;
  sawAlive_ = false;
  framesDead_ = 0;
  refused_ = false;
  scores_.push_back(score);
  // The frame and the run's length in frames, for the checks that play goes on.
  std::printf("autoplay: run %zu ended with score %d at frame %lld after %lld frames%s\n", scores_.size(), score,
              Time::frameCount, Time::frameCount - runStartFrame_, trapped_ > trappedSeen_ ? " (given up: trapped)" : "");
  trappedSeen_ = trapped_;
  std::fflush(stdout);
}

}  // namespace zorbly
