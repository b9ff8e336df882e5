// The physics layer's cost over plain Box2D, on a course-like world: a vertical strip of 40
// static boxes and circles (floor, two walls, obstacles) with one ball bouncing through it.
//   Box2DDirect   the same world made and stepped with Box2D alone (one step per iteration)
//   LayerStep     Physics2D::Simulate: our sync, step, write-back and contact callbacks
//   EngineFrame   a whole Engine frame with the scene (FixedUpdate, the step, Update, ...)
// After the runs it prints each one's overhead over Box2DDirect (medians of the repetitions).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

using namespace zorbly;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kObstacles = 37;

struct StaticDef {
  bool circle;
  float x, y, w, h, angleDeg;
};

std::vector<StaticDef> Course() {
  std::vector<StaticDef> d;
  d.push_back({false, 0, 0, 6, 0.5f, 0});        // floor
  d.push_back({false, -2.75f, 20, 0.5f, 40, 0});  // walls
  d.push_back({false, 2.75f, 20, 0.5f, 40, 0});
  for (int i = 0; i < kObstacles; ++i) {
    float y = 2.0f + i * 1.0f;
    if (i % 2 == 0) d.push_back({false, (i % 4 == 0) ? -1.3f : 1.3f, y, 1.2f, 0.3f, (i % 4 == 0) ? -20.f : 20.f});
    else d.push_back({true, (i % 4 == 1) ? 1.1f : -1.1f, y, 0.3f, 0.3f, 0});
  }
  return d;
}

// Keeps the ball moving the same way in both worlds: a kick when it nearly stops, and back to
// the start if it ever leaves the strip.
template <class GetPos, class GetVel, class SetVel, class Place>
void Keep(GetPos pos, GetVel vel, SetVel setVel, Place place) {
  b2Vec2 p = pos(), v = vel();
  if (p.y < -3 || p.y > 45 || std::fabs(p.x) > 3) {
    place(b2Vec2{0, 5});
    setVel(b2Vec2{0.7f, 0});
  } else if (v.LengthSquared() < 0.25f) {
    setVel(b2Vec2{p.x > 0 ? -2.f : 2.f, 12});
  }
}

struct Counter : b2ContactListener {
  long begins = 0;
  void BeginContact(b2Contact*) override { ++begins; }
};

void Box2DDirect(benchmark::State& state) {
  b2World world({0, -9.81f});
  Counter counter;
  world.SetContactListener(&counter);
  for (auto& s : Course()) {
    b2BodyDef bd;
    bd.position = {s.x, s.y};
    bd.angle = s.angleDeg * b2_pi / 180.f;
    b2Body* b = world.CreateBody(&bd);
    b2FixtureDef fd;
    b2PolygonShape poly;
    b2CircleShape circle;
    if (s.circle) {
      circle.m_radius = s.w;
      fd.shape = &circle;
    } else {
      poly.SetAsBox(s.w / 2, s.h / 2);
      fd.shape = &poly;
    }
    fd.friction = 0.4f;
    fd.restitution = 0.5f;
    b->CreateFixture(&fd);
  }
  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.position = {0, 5};
  bd.linearVelocity = {0.7f, 0};
  bd.angularDamping = 0.05f;
  b2Body* ball = world.CreateBody(&bd);
  b2CircleShape circle;
  circle.m_radius = 0.25f;
  b2FixtureDef fd;
  fd.shape = &circle;
  fd.density = 1;
  fd.friction = 0.4f;
  fd.restitution = 0.8f;
  ball->CreateFixture(&fd);
  float px = 0, py = 0;  // what a game would copy out of the body each step
  for (auto _ : state) {
    world.Step(kDt, 8, 3);
    px = ball->GetPosition().x;
    py = ball->GetPosition().y;
    Keep([&] { return ball->GetPosition(); }, [&] { return ball->GetLinearVelocity(); },
         [&](b2Vec2 v) { ball->SetLinearVelocity(v); }, [&](b2Vec2 p) { ball->SetTransform(p, 0); });
  }
  benchmark::DoNotOptimize(px + py);
  state.counters["contacts"] = static_cast<double>(counter.begins);
}

class BallCounter : public Component {
 public:
  long enters = 0;
  void OnCollisionEnter2D(const Collision2D&) override { ++enters; }
};

struct LayerWorld {
  Scene* scene = nullptr;
  Rigidbody2D* ball = nullptr;
  BallCounter* counter = nullptr;
  LayerWorld() {
    Engine::Instance().Reset();
    Physics2D::Reset();
    auto s = std::make_unique<Scene>("bench");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    int n = 0;
    for (auto& d : Course()) {
      GameObject* g = scene->CreateGameObject("Static" + std::to_string(n++));
      g->transform->SetLocalPosition({d.x, d.y, 0});
      g->transform->SetLocalRotation(d.angleDeg);
      Collider2D* c;
      if (d.circle) {
        auto* cc = g->AddComponent<CircleCollider2D>();
        cc->SetRadius(d.w);
        c = cc;
      } else {
        auto* bc = g->AddComponent<BoxCollider2D>();
        bc->SetSize({d.w, d.h});
        c = bc;
      }
      c->SetBounciness(0.5f);
    }
    GameObject* g = scene->CreateGameObject("Ball");
    g->tag = "Player";
    g->transform->SetLocalPosition({0, 5, 0});
    ball = g->AddComponent<Rigidbody2D>();
    ball->initialVelocity = {0.7f, 0};
    ball->mass = 3.14159265f * 0.25f * 0.25f;  // density 1, as the direct world has
    auto* cc = g->AddComponent<CircleCollider2D>();
    cc->SetRadius(0.25f);
    cc->SetBounciness(0.8f);
    counter = g->AddComponent<BallCounter>();
  }
  ~LayerWorld() {
    Engine::Instance().Reset();
    Physics2D::Reset();
  }
  void Keep() {
    ::Keep([&] { return b2Vec2{ball->position().x, ball->position().y}; },
           [&] { return b2Vec2{ball->velocity().x, ball->velocity().y}; },
           [&](b2Vec2 v) { ball->SetVelocity({v.x, v.y}); }, [&](b2Vec2 p) { ball->SetPosition({p.x, p.y}); });
  }
};

void LayerStep(benchmark::State& state) {
  LayerWorld w;
  Physics2D::autoSimulation = false;
  for (auto _ : state) {
    Physics2D::Simulate(kDt);
    w.Keep();
  }
  benchmark::DoNotOptimize(w.ball->transform()->localPosition().y);
  state.counters["contacts"] = static_cast<double>(w.counter->enters);
}

void EngineFrame(benchmark::State& state) {
  LayerWorld w;
  for (auto _ : state) {
    Engine::Instance().Frame();
    w.Keep();
  }
  benchmark::DoNotOptimize(w.ball->transform()->localPosition().y);
  state.counters["contacts"] = static_cast<double>(w.counter->enters);
  state.counters["steps"] = static_cast<double>(Physics2D::stepCount());
}

BENCHMARK(Box2DDirect);
BENCHMARK(LayerStep);
BENCHMARK(EngineFrame);

class Collect : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  // With --benchmark_repetitions the median of the runs is compared (a single run otherwise),
  // so one disturbed repetition on a busy machine does not decide the figure.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (auto& r : runs) {
      std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians.count(name))
        ns[name] = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians.insert(name);
        ns[name] = r.GetAdjustedRealTime();  // in the run's unit, nanoseconds here
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
  // By default each run is repeated nine times with the repetitions of the three runs shuffled
  // together, so a slow spell of a busy machine falls on all of them alike and the medians are
  // compared. Flags given on the command line come later and win.
  std::vector<char*> args(argv, argv + argc);
  static char reps[] = "--benchmark_repetitions=9";
  static char mix[] = "--benchmark_enable_random_interleaving=true";
  static char each[] = "--benchmark_min_time=0.2";
  args.insert(args.begin() + 1, {reps, mix, each});
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  Collect rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  auto base = rep.ns.find("Box2DDirect");
  if (base != rep.ns.end() && base->second > 0)
    for (auto& [name, t] : rep.ns)
      if (name != "Box2DDirect")
        std::printf("%-12s %8.0f ns per step vs Box2D %8.0f ns: overhead %+.1f %%\n", name.c_str(), t, base->second,
                    (t / base->second - 1) * 100);
  benchmark::Shutdown();
  return 0;
}
