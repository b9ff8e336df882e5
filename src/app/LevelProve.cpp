// `zorbly level prove`: finds a way through a level by searching tap timings against the game's
// own headless run of the level test scene, writes it as an automation script and replays that
// script in a separate process to show that it wins.
//
// How the search runs. A level's run is started once, exactly as `zorbly --headless --scene
// level_test --level NAME --player-type TYPE` starts it, and then driven frame by frame with the
// pointer, as a script drives it. A headless run repeats frame for frame, so a forked copy of
// the process is a saved state of the game: the searcher forks a copy for every plan of taps
// it wants to try over the next second or so, each copy plays its plan and reports how far the
// ball got, and the searcher keeps the first part of the best plan and plans again from there.
// When every plan ends in a death (or the ball makes no progress for a long time), it backs up
// by starting over from the level's start with a shorter part of the best play so far and a new
// choice of plans, further back each time it fails at the same place.
#include "app/LevelProve.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/App.h"
#include "app/Backends.h"
#include "app/CommandLine.h"
#include "core/EventManager.h"
#include "core/GameEnums.h"
#include "field/CollisionTrigger.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoader.h"
#include "levels/LevelLoaderManager.h"
#include "levels/authoring/LevelReading.h"
#include "platform/input/Input.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "player/BasePlayer.h"
#include "player/PlayerManager.h"

extern char** environ;

namespace zorbly {
namespace {

namespace fs = std::filesystem;

// ---- options ----

struct ProveOptions {
  std::vector<std::string> levels;
  bool all = false;
  std::string out = "level-proofs";  // scripts go here
  std::string table;                 // Markdown table; "" = OUT/level-proofs.md
  std::string chart;                 // PNG of the curve; "" = none
  std::string difficulty;            // JSON object: level name -> difficulty number
  std::string assetsDir;
  std::string playerType;  // in place of the one the level's name gives
  double budget = 20000;   // seconds of play the search may simulate per level
  int jobs = 4;
  uint64_t seed = 1;
  int width = 90, height = 160;
  bool log = false;
};

const char* const kUsage =
    "usage: zorbly level prove NAME...|--all [--out DIR] [--table FILE.md] [--chart FILE.png]\n"
    "                          [--difficulty FILE.json] [--budget SECONDS] [--jobs N] [--seed N]\n"
    "                          [--size WxH] [--player-type TYPE] [--assets DIR] [--log]\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "zorbly level prove: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// ---- the levels ----

struct LevelJob {
  std::string name;
  PlayerType type = PlayerType::Default01;
};

// "Level07", "Extreme03", "<PlayerType>Level05": the numbered levels, with the controller their
// list plays them with. The standard and extreme lists use the first default controller.
bool NumberedLevel(const std::string& name, PlayerType& type) {
  auto twoDigits = [&](size_t at) {
    return name.size() == at + 2 && std::isdigit(static_cast<unsigned char>(name[at])) &&
           std::isdigit(static_cast<unsigned char>(name[at + 1]));
  };
  if (name.rfind("Extreme", 0) == 0 && twoDigits(7)) {
    type = PlayerType::Default01;
    return true;
  }
  size_t at = name.rfind("Level");
  if (at == std::string::npos || !twoDigits(at + 5)) return false;
  if (at == 0) {
    type = PlayerType::Default01;
    return true;
  }
  return TryParseEnum(name.substr(0, at), type);
}

// Standard list, extreme list, then each mode's list in the order of the controllers.
int ListRank(const std::string& name) {
  PlayerType t{};
  NumberedLevel(name, t);
  if (name.rfind("Level", 0) == 0) return 0;
  if (name.rfind("Extreme", 0) == 0) return 1;
  return 2 + static_cast<int>(t);
}

std::vector<std::string> NumberedLevelsOnDisk() {
  std::vector<std::string> out;
  std::error_code ec;
  fs::path folder = fs::path(Resources::Root()) / "Levels";
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string file = it->path().filename().string();
    for (const char* ext : {".txt", ".json"}) {
      std::string e(ext);
      if (file.size() <= e.size() || file.compare(file.size() - e.size(), e.size(), e) != 0) continue;
      std::string name = file.substr(0, file.size() - e.size());
      PlayerType t{};
      if (NumberedLevel(name, t) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    int ra = ListRank(a), rb = ListRank(b);
    return ra != rb ? ra < rb : a < b;
  });
  return out;
}

// ---- child processes ----

// A forked copy of this process that runs `work` and sends back what it returns.
struct Child {
  pid_t pid = -1;
  int fd = -1;
};

template <class Work>
Child Fork(Work&& work) {
  int p[2];
  if (pipe(p) != 0) return {};
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    close(p[0]);
    close(p[1]);
    return {};
  }
  if (pid == 0) {
    close(p[0]);
    std::string reply = work();
    const char* at = reply.data();
    size_t left = reply.size();
    while (left > 0) {
      ssize_t n = write(p[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
    close(p[1]);
    std::fflush(stderr);
    _exit(0);  // no teardown: the copy's game, store and files belong to the process it came from
  }
  close(p[1]);
  return {pid, p[0]};
}

// What the child sent; none when it did not end normally (its status goes to `why`).
std::optional<std::string> Collect(Child c, std::string* why = nullptr) {
  if (c.pid < 0) {
    if (why) *why = "cannot start a process";
    return std::nullopt;
  }
  std::string reply;
  char buf[4096];
  for (;;) {
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n > 0) reply.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(c.fd);
  int status = 0;
  while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return reply;
  if (why) {
    *why = WIFSIGNALED(status) ? "the search process was killed by signal " + std::to_string(WTERMSIG(status))
                               : "the search process failed with exit code " + std::to_string(WEXITSTATUS(status));
  }
  return std::nullopt;
}

// ---- the game, driven like a script drives it ----

// A tap (hold 0: pointer down one frame, up the next, as the script's `tap`) or a hold (down,
// HOLD - 1 frames resting, then up: the script's `down`, `frames`, `up`).
struct Action {
  long long start = 0;  // frames run before the pointer goes down
  int hold = 0;
  long long End() const { return start + (hold > 0 ? hold + 1 : 2); }
};

// What a stretch of play came to.
struct Outcome {
  bool finished = false, dead = false;
  long long frame = 0;   // the frame it ended on (the finish or the death), else the last one
  float lowest = 0;      // the lowest the ball has been since the level started
  float x = 0, y = 0;    // where the ball is at the end
  int baskets = 0;       // passes counted since the level started
  int taps = 0;
  long long framesRun = 0;
  // Course buttons (which open gates) near the ball when the stretch began: how many it
  // pressed, and how far it ended from the nearest one left.
  int pressed = 0;
  float buttonDistance = 0;
};

struct Course {
  std::vector<float> edges;  // world y of every layer's far edge, top to bottom
  float end = 0;             // the far edge of the last layer
  bool hasFinish = false;
  int LayerAt(float y) const {
    for (size_t i = 0; i < edges.size(); ++i)
      if (y > edges[i]) return static_cast<int>(i) + 1;
    return static_cast<int>(edges.size());
  }
};

class Game {
 public:
  // Starts the run in this process as the replay's command line does. False with `why`.
  bool Start(const ProveOptions& o, const LevelJob& job, const std::string& dataDir, const std::string& emptyScript,
             std::string& why);

  void Frame();
  // Runs until `until` frames have run, doing `actions` (sorted) whose start falls in the way;
  // an action that starts before `until` is played to its end. Stops early on a finish or a
  // death when `stopAtEnd`.
  void Play(const std::vector<Action>& actions, long long until, bool stopAtEnd);
  // The course buttons near the ball now, and how the ball stands to them at the end of a stretch.
  void NoteButtons();
  void MeasureButtons();

  Outcome now;
  std::vector<Action> played;  // every tap and hold made so far, in order
  Course course;
  std::string failure;  // the run stopped by itself (the level gives no course)

 private:
  void Observe();
  LevelLoaderManager* manager_ = nullptr;
  bool seenAlive_ = false;  // the dead flag is up until the run has started
  std::vector<Ref<LevelButton>> buttons_;
  Vector2 centre_;
};

bool Game::Start(const ProveOptions& o, const LevelJob& job, const std::string& dataDir,
                 const std::string& emptyScript, std::string& why) {
  std::vector<std::string> args = {"zorbly",     "--headless", "--seed",
                                   std::to_string(o.seed),
                                   "--size",     std::to_string(o.width) + "x" + std::to_string(o.height),
                                   "--scene",    "level_test", "--level", job.name,
                                   "--player-type", ToString(job.type),
                                   "--data-dir", dataDir,      "--script", emptyScript};
  if (!o.assetsDir.empty()) {
    args.push_back("--assets");
    args.push_back(o.assetsDir);
  }
  if (o.log) args.push_back("--log");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int rc = StartApp(static_cast<int>(args.size()), argv.data());
  if (rc >= 0) {
    why = "the level test scene does not start (exit code " + std::to_string(rc) + ")";
    return false;
  }
  Scene* scene = Engine::Instance().scene();
  manager_ = scene ? scene->FindObjectOfType<LevelLoaderManager>() : nullptr;
  LevelLoader* loader = scene ? scene->FindObjectOfType<LevelLoader>() : nullptr;
  if (!manager_ || !loader) {
    why = "the level test scene has no level test driver or no level loader";
    return false;
  }
  // The course as the loader will stream it: layer sizes, and whether a layer holds a finish.
  RawLevel raw = ReadRawLevel(job.name);
  float y = 0;
  for (int n : raw.layers) {
    if (n <= 0) break;
    if (n > static_cast<int>(loader->Layers.size())) continue;
    LayerPrefab* t = loader->Layers[static_cast<size_t>(n - 1)].get();
    if (!t) continue;
    y -= t->LayerSize;
    course.edges.push_back(y);
    for (Collider2D* c : t->gameObject->GetComponentsInChildren<Collider2D>(true))
      if (c->gameObject->tag == "Finish" && c->isTrigger()) course.hasFinish = true;
  }
  course.end = y;
  int w = 0, h = 0;
  Backends::ScreenSize(w, h);
  centre_ = {0.5f * static_cast<float>(w), 0.5f * static_cast<float>(h)};  // where the script's `tap` goes
  EventManager::Instance().onPlayerCoin.Add([this](int) { ++now.baskets; });
  now.lowest = 0;
  return true;
}

void Game::Observe() {
  ++now.framesRun;
  now.frame = Time::frameCount;
  Engine& e = Engine::Instance();
  if (e.quitRequested() && failure.empty()) failure = "the run stopped by itself (exit code " + std::to_string(e.exitCode()) + ")";
  if (manager_ && manager_->levelFinished) {
    now.finished = true;
    return;
  }
  PlayerManager* pm = PlayerManager::Instance();
  BasePlayer* ball = pm ? pm->currentPlayer.get() : nullptr;
  if (!ball) return;
  Vector3 at = ball->transform()->position();
  now.x = at.x;
  now.y = at.y;
  now.lowest = std::min(now.lowest, at.y);
  // Dead: the ball's own flag (set by deaths and by the finish, which is tested first), or a
  // ball that has left the course (past its end with no finish to stop it, or out of the walls).
  if (!PlayerManager::isPlayerDead) seenAlive_ = true;
  if ((PlayerManager::isPlayerDead && seenAlive_) || at.y < course.end - 15 || std::fabs(at.x) > 8) now.dead = true;
}

void Game::NoteButtons() {
  buttons_.clear();
  Scene* scene = Engine::Instance().scene();
  if (!scene) return;
  // A ball held up by a gate rests just above its button's height.
  for (LevelButton* b : scene->FindObjectsOfType<LevelButton>()) {
    float y = b->transform()->position().y;
    if (y > now.y - 2.5f && y < now.y + 1.5f) buttons_.emplace_back(b);
  }
}

void Game::MeasureButtons() {
  now.pressed = 0;
  now.buttonDistance = 0;
  bool any = false;
  for (const Ref<LevelButton>& r : buttons_) {
    LevelButton* b = r.get();
    if (!b) {
      ++now.pressed;
      continue;
    }
    Vector3 at = b->transform()->position();
    float d = std::hypot(at.x - now.x, at.y - now.y);
    now.buttonDistance = any ? std::min(now.buttonDistance, d) : d;
    any = true;
  }
}

void Game::Frame() {
  Engine::Instance().Frame();
  Observe();
}

void Game::Play(const std::vector<Action>& actions, long long until, bool stopAtEnd) {
  auto over = [&] { return !failure.empty() || (stopAtEnd && (now.finished || now.dead)); };
  for (const Action& a : actions) {
    if (a.start < now.frame) continue;
    if (a.start >= until) break;
    while (now.frame < a.start && !over()) Frame();
    if (over()) return;
    ++now.taps;
    played.push_back(a);
    Input::PointerDown(0, centre_);
    Frame();
    for (int i = 1; i < a.hold; ++i) Frame();  // resting
    Input::PointerUp(0, centre_);
    Frame();
  }
  while (now.frame < until && !over()) Frame();
}

// ---- the search ----

constexpr int kSlot = 4;            // frames between the moments a plan may tap
constexpr int kHorizon = 84;        // frames a plan looks ahead
constexpr int kCommit = 24;         // frames of the best plan kept before planning again
constexpr int kPlans = 14;          // plans tried each time
// A ball that has got no deeper for this long gets more plans, looking further ahead: the
// way on is then usually one narrow sequence of taps (past a spinner, off a ledge).
constexpr int kWidenFrames = 90;
constexpr int kWidePlans = 42, kWideHorizon = 150;
constexpr int kMinGap = 8;          // frames between two taps of a plan
constexpr int kStuckFrames = 8 * 60;  // no deeper than before for this long: a dead end
constexpr float kProgress = 0.5f;   // deeper by this much counts as progress
constexpr int kHolds[] = {6, 10, 14, 20, 26, 34, 44};

struct Weights {
  double depth = 10, end = 3, baskets = 4, taps = 0.5, pressed = 30, button = 3;
};

Weights WeightsFor(PlayerType t) {
  Weights w;
  if (t == PlayerType::TimePlayer) w.baskets = 60;  // a pass refills the time
  if (t == PlayerType::LimitPlayer) {
    w.baskets = 40;  // a pass refills the taps
    w.taps = 8;
  }
  return w;
}

double Score(const Outcome& r, const Weights& w) {
  if (r.finished) return 1e12 - static_cast<double>(r.frame);
  double s = w.depth * -r.lowest + w.end * -r.y + w.baskets * r.baskets - w.taps * r.taps + w.pressed * r.pressed -
             w.button * r.buttonDistance;
  if (r.dead) s += -1e9 + static_cast<double>(r.frame);  // a later death is less bad
  return s;
}

std::string Encode(const Outcome& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%d %d %lld %.9g %.9g %.9g %d %d %lld %d %.9g", r.finished ? 1 : 0, r.dead ? 1 : 0,
                r.frame, static_cast<double>(r.lowest), static_cast<double>(r.x), static_cast<double>(r.y), r.baskets,
                r.taps, r.framesRun, r.pressed, static_cast<double>(r.buttonDistance));
  return buf;
}

bool Decode(const std::string& s, Outcome& r) {
  int f = 0, d = 0;
  double lowest = 0, x = 0, y = 0, button = 0;
  if (std::sscanf(s.c_str(), "%d %d %lld %lg %lg %lg %d %d %lld %d %lg", &f, &d, &r.frame, &lowest, &x, &y, &r.baskets,
                  &r.taps, &r.framesRun, &r.pressed, &button) != 11)
    return false;
  r.buttonDistance = static_cast<float>(button);
  r.finished = f != 0;
  r.dead = d != 0;
  r.lowest = static_cast<float>(lowest);
  r.x = static_cast<float>(x);
  r.y = static_cast<float>(y);
  return true;
}

// One searcher's run from the level's start: the play it kept and how it ended.
struct Attempt {
  enum class End { Won, DeadEnd, Stuck, Budget, TooLong, Failed } end = End::Failed;
  std::vector<Action> actions;  // kept, in order
  long long frame = 0;          // frames of play kept (the finish frame when won)
  float lowest = 0;
  int layer = 0;
  long long effort = 0;  // frames simulated, plans included
  int plans = 0;
  std::string why;
};

// What a child process sends back: numbers, the taps, then a free text to the end.
void WriteTail(std::ostringstream& s, const std::vector<Action>& actions, const std::string& why) {
  s << ' ' << actions.size();
  for (const Action& x : actions) s << ' ' << x.start << ' ' << x.hold;
  s << '\n' << why;
}

bool ReadTail(std::istringstream& s, std::vector<Action>& actions, std::string& why) {
  size_t n = 0;
  if (!(s >> n) || n > 1000000) return false;
  actions.resize(n);
  for (Action& x : actions)
    if (!(s >> x.start >> x.hold)) return false;
  s.get();
  std::getline(s, why, '\0');
  return true;
}

std::string EncodeAttempt(const Attempt& a) {
  std::ostringstream s;
  s << static_cast<int>(a.end) << ' ' << a.frame << ' ' << a.lowest << ' ' << a.layer << ' ' << a.effort << ' ' << a.plans;
  WriteTail(s, a.actions, a.why);
  return s.str();
}

bool DecodeAttempt(const std::string& text, Attempt& a) {
  std::istringstream s(text);
  int end = 0;
  if (!(s >> end >> a.frame >> a.lowest >> a.layer >> a.effort >> a.plans)) return false;
  a.end = static_cast<Attempt::End>(end);
  return ReadTail(s, a.actions, a.why);
}

struct SearchSetup {
  bool holds = false;
  int jobs = 4;
  long long budgetFrames = 0;
  long long maxFrames = 0;
  Weights weights;
};

// Plans for the stretch from `from`: no tap, the rest of the last best plan, single taps at
// several moments and random patterns.
std::vector<std::vector<Action>> MakePlans(long long from, const std::vector<Action>& carried, bool holds, int count,
                                           int horizon, std::mt19937& rng) {
  std::vector<std::vector<Action>> plans;
  plans.push_back({});
  if (!carried.empty()) plans.push_back(carried);
  auto hold = [&]() -> int { return holds ? kHolds[rng() % std::size(kHolds)] : 0; };
  const int slots = horizon / kSlot;
  for (int k : {0, 2, 5, 9}) plans.push_back({Action{from + k * kSlot, hold()}});
  // Two quick taps: the second, to the other side, undoes most of the first one's sideways
  // push, so the ball hops along a floor or a gate the way the second one pushes.
  for (int gap : {1, 3}) {
    Action first{from, hold()};
    plans.push_back({first, Action{first.End() + gap, hold()}});
  }
  std::uniform_real_distribution<double> unit(0, 1);
  while (static_cast<int>(plans.size()) < count) {
    double rate = 0.04 + 0.3 * unit(rng);
    std::vector<Action> p;
    long long free = from;
    for (int k = 0; k < slots; ++k) {
      long long at = from + k * kSlot;
      if (at < free || unit(rng) >= rate) continue;
      Action a{at, hold()};
      p.push_back(a);
      if (unit(rng) < 0.25) {
        a = Action{a.End() + static_cast<long long>(rng() % 4), hold()};
        p.push_back(a);
      }
      free = std::max(a.End(), at + kMinGap);
    }
    plans.push_back(std::move(p));
  }
  return plans;
}

// The searcher: replays `prefix` up to frame `from`, then plans and keeps until it wins, gets
// stuck, or runs out of budget. Runs in its own process (the game's state is spent on it).
Attempt Search(Game& g, const SearchSetup& s, std::vector<Action> prefix, long long from, unsigned seed,
               const std::string& level) {
  Attempt a;
  g.Play(prefix, from, true);
  a.effort = g.now.framesRun;
  std::mt19937 rng(seed);
  std::vector<Action> carried;
  float best = g.now.lowest;
  long long bestAt = g.now.frame;
  int lastLayer = 0;
  auto finish = [&](Attempt::End end, std::string why = {}) {
    a.end = end;
    a.actions = g.played;
    a.frame = g.now.frame;
    a.lowest = g.now.lowest;
    a.layer = g.course.LayerAt(g.now.lowest);
    a.why = std::move(why);
    return a;
  };
  if (!g.failure.empty()) return finish(Attempt::End::Failed, g.failure);
  if (g.now.dead) return finish(Attempt::End::DeadEnd);
  for (;;) {
    if (a.effort >= s.budgetFrames) return finish(Attempt::End::Budget);
    if (g.now.frame >= s.maxFrames) return finish(Attempt::End::TooLong);
    const long long at = g.now.frame;
    const bool wide = at - bestAt > kWidenFrames;
    const int horizon = wide ? kWideHorizon : kHorizon;
    std::vector<std::vector<Action>> plans = MakePlans(at, carried, s.holds, wide ? kWidePlans : kPlans, horizon, rng);
    g.NoteButtons();
    std::vector<Outcome> results(plans.size());
    std::vector<bool> ok(plans.size(), false);
    // Each plan in a copy of this process, `jobs` at a time.
    for (size_t first = 0; first < plans.size(); first += static_cast<size_t>(s.jobs)) {
      std::vector<std::pair<size_t, Child>> running;
      for (size_t i = first; i < std::min(plans.size(), first + static_cast<size_t>(s.jobs)); ++i)
        running.emplace_back(i, Fork([&, i] {
                               g.now.framesRun = 0;
                               g.Play(plans[i], at + horizon, true);
                               g.MeasureButtons();
                               return Encode(g.now);
                             }));
      for (auto& [i, c] : running) {
        std::optional<std::string> reply = Collect(c);
        ok[i] = reply && Decode(*reply, results[i]);
      }
    }
    size_t pick = plans.size();
    double bestScore = -1e300;
    for (size_t i = 0; i < plans.size(); ++i) {
      if (!ok[i]) continue;
      a.effort += results[i].framesRun;
      ++a.plans;
      double sc = Score(results[i], s.weights);
      if (sc > bestScore) {
        bestScore = sc;
        pick = i;
      }
    }
    if (pick == plans.size()) return finish(Attempt::End::Failed, "no plan could be tried (the copies of the run failed)");
    // Held up, with no plan getting deeper (nor pressing a button): any plan that stays alive,
    // at random, so the ball wanders to places from which a way on may open.
    if (wide && !results[pick].finished && !results[pick].dead && results[pick].lowest > g.now.lowest - kProgress &&
        results[pick].pressed == 0) {
      std::vector<size_t> alive;
      for (size_t i = 0; i < plans.size(); ++i)
        if (ok[i] && !results[i].dead) alive.push_back(i);
      pick = alive[rng() % alive.size()];
    }
    const Outcome& chosen = results[pick];
    if (chosen.dead && !chosen.finished) return finish(Attempt::End::DeadEnd);
    // Keep the start of the plan (the whole of it when it wins), then plan again from there.
    long long keep = chosen.finished ? chosen.frame : at + kCommit;
    std::vector<Action> kept;
    carried.clear();
    for (const Action& x : plans[pick]) {
      if (x.start < keep) {
        kept.push_back(x);
        keep = std::max(keep, x.End());
      } else {
        carried.push_back(x);
      }
    }
    long long before = g.now.framesRun;
    g.Play(kept, keep, true);
    a.effort += g.now.framesRun - before;
    if (!g.failure.empty()) return finish(Attempt::End::Failed, g.failure);
    if (g.now.finished) return finish(Attempt::End::Won);
    if (chosen.finished)
      return finish(Attempt::End::Failed, "a copy of the run finished the level but the same taps did not: the run is "
                                          "not repeatable");
    if (g.now.dead) return finish(Attempt::End::DeadEnd);
    if (g.now.lowest < best - kProgress) {
      best = g.now.lowest;
      bestAt = g.now.frame;
    } else if (g.now.frame - bestAt > kStuckFrames) {
      Attempt stuck = finish(Attempt::End::Stuck);
      stuck.frame = bestAt;  // where the search stopped getting anywhere
      while (!stuck.actions.empty() && stuck.actions.back().End() > bestAt) stuck.actions.pop_back();
      return stuck;
    }
    int layer = g.course.LayerAt(g.now.lowest);
    if (layer != lastLayer) {
      lastLayer = layer;
      std::fprintf(stderr, "  %s: layer %d of %zu at %.1f s of play (%lld frames searched)\n", level.c_str(), layer,
                   g.course.edges.size(), static_cast<double>(g.now.frame) / 60.0, a.effort);
    }
  }
}

// ---- one level ----

struct Proof {
  std::string level;
  PlayerType type = PlayerType::Default01;
  bool proven = false;
  std::string why;  // when not
  std::vector<Action> actions;
  long long finishFrame = 0;
  long long effort = 0;
  int plans = 0, attempts = 0;
  double wallSeconds = 0;
  int layers = 0, bestLayer = 0;
  bool replayed = false;
};

std::string TypeForScript(const Proof& p) { return ToString(p.type); }

std::string ReplayCommand(const ProveOptions& o, const Proof& p, const std::string& script) {
  std::string cmd = "zorbly --headless --seed " + std::to_string(o.seed) + " --size " + std::to_string(o.width) + "x" +
                    std::to_string(o.height) + " --scene level_test --level " + p.level + " --player-type " +
                    TypeForScript(p);
  if (!o.assetsDir.empty()) cmd += " --assets " + o.assetsDir;
  return cmd + " --script " + script;
}

// The win as a script; for a level not proven, the best play found, which stops where the
// search got stuck (no check at the end).
std::string ScriptText(const ProveOptions& o, const Proof& p, const std::string& scriptName) {
  std::ostringstream s;
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.2f", static_cast<double>(p.finishFrame) / 60.0);
  const bool holds = std::any_of(p.actions.begin(), p.actions.end(), [](const Action& a) { return a.hold > 0; });
  const std::string count = std::to_string(p.actions.size()) + (holds ? " hold" : " tap") + (p.actions.size() == 1 ? "" : "s");
  if (p.proven)
    s << "# " << p.level << " played to its finish with the " << TypeForScript(p) << " controller: " << count << ", "
      << secs << " s of play.\n# Found by `zorbly level prove`. Replay it with\n";
  else
    s << "# " << p.level << " NOT finished: the best play `zorbly level prove` found with the " << TypeForScript(p)
      << " controller (" << count << ", " << secs << " s of play) gets to layer " << p.bestLayer << " of " << p.layers
      << ".\n# Watch it with\n";
  s << "#   " << ReplayCommand(o, p, scriptName) << "\n";
  long long at = 0;
  for (const Action& a : p.actions) {
    if (a.start > at) s << "frames " << (a.start - at) << "\n";
    if (a.hold > 0) {
      s << "down\n";
      if (a.hold > 1) s << "frames " << (a.hold - 1) << "\n";
      s << "up\n";
    } else {
      s << "tap\n";
    }
    at = a.End();
  }
  if (p.finishFrame > at) s << "frames " << (p.finishFrame - at) << "\n";
  if (p.proven) s << "expect dump levelFinished true\n";
  return s.str();
}

// Runs the script in a new process of the program, as a player of scripts would.
bool Replay(const std::string& exe, const ProveOptions& o, const Proof& p, const std::string& script,
            const std::string& dataDir, std::string& why) {
  std::vector<std::string> args = {exe,     "--headless", "--seed", std::to_string(o.seed), "--size",
                                   std::to_string(o.width) + "x" + std::to_string(o.height), "--scene",
                                   "level_test", "--level", p.level, "--player-type", TypeForScript(p),
                                   "--data-dir", dataDir, "--script", script};
  if (!o.assetsDir.empty()) {
    args.push_back("--assets");
    args.push_back(o.assetsDir);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string errFile = dataDir + "/replay.err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    why = "cannot start " + exe + ": " + std::strerror(rc);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::string err = Resources::ReadFile(errFile).value_or("");
  while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
  why = "the replay " + std::string(WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status)) : "crashed") +
        (err.empty() ? "" : ": " + err);
  return false;
}

std::string MakeTempDir() {
  std::string t = (fs::temp_directory_path() / "zorbly-prove-XXXXXX").string();
  if (!mkdtemp(t.data())) return {};
  return t;
}

const char* EndText(Attempt::End e) {
  switch (e) {
    case Attempt::End::Won: return "won";
    case Attempt::End::DeadEnd: return "every plan died";
    case Attempt::End::Stuck: return "no progress";
    case Attempt::End::Budget: return "budget spent";
    case Attempt::End::TooLong: return "too long";
    case Attempt::End::Failed: return "failed";
  }
  return "";
}

// The whole search for one level, in a process of its own (the tool's own state stays clean for
// the next level). Returns the proof without the replay.
Proof ProveInChild(const ProveOptions& o, const LevelJob& job) {
  Proof p;
  p.level = job.name;
  p.type = job.type;
  std::string dataDir = MakeTempDir();
  if (dataDir.empty()) {
    p.why = "cannot make a temporary folder";
    return p;
  }
  struct Remove {
    std::string dir;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } removeLater{dataDir};
  std::string emptyScript = dataDir + "/empty.script";
  std::FILE* f = std::fopen(emptyScript.c_str(), "w");
  if (f) std::fclose(f);
  Game g;
  std::string why;
  if (!g.Start(o, job, dataDir, emptyScript, why)) {
    p.why = why;
    return p;
  }
  p.layers = static_cast<int>(g.course.edges.size());
  if (!g.course.hasFinish) {
    p.why = "its course has no finish (no layer holds a trigger tagged Finish)";
    return p;
  }
  SearchSetup s;
  s.holds = job.type == PlayerType::HoldPlayer;
  s.jobs = o.jobs;
  s.budgetFrames = static_cast<long long>(o.budget * 60);
  s.maxFrames = 10 * 60 * 60;
  s.weights = WeightsFor(job.type);
  // Searchers start from the level's start (this process, before its first frame), each with
  // a part of the best play so far.
  Attempt best;
  bool haveBest = false;
  long long back = 2 * kCommit;
  std::vector<Action> prefix;
  long long from = 0;
  for (int attempt = 0;; ++attempt) {
    SearchSetup left = s;
    left.budgetFrames = s.budgetFrames - p.effort;
    unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(job.name)) * 7919u + static_cast<unsigned>(attempt);
    std::string childWhy;
    std::optional<std::string> reply =
        Collect(Fork([&] { return EncodeAttempt(Search(g, left, prefix, from, seed, job.name)); }), &childWhy);
    Attempt a;
    if (!reply || !DecodeAttempt(*reply, a)) {
      p.why = childWhy.empty() ? "the search process sent nothing readable" : childWhy;
      return p;
    }
    ++p.attempts;
    p.effort += a.effort;
    p.plans += a.plans;
    p.bestLayer = std::max(p.bestLayer, a.layer);
    if (a.end == Attempt::End::Won) {
      p.proven = true;
      p.actions = a.actions;
      p.finishFrame = a.frame;
      return p;
    }
    if (a.end == Attempt::End::Failed) {
      p.why = a.why;
      return p;
    }
    if (!haveBest || a.lowest < best.lowest - kProgress) {
      best = a;
      haveBest = true;
      back = 2 * kCommit;
    } else {
      back *= 2;
    }
    if (a.end == Attempt::End::Budget || p.effort >= s.budgetFrames) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "not finished within the budget of %.0f s of searched play; the best play reached "
                                     "layer %d of %d (y %.1f of %.1f)",
                    o.budget, p.bestLayer, p.layers, static_cast<double>(best.lowest), static_cast<double>(g.course.end));
      p.why = buf;
      p.actions = best.actions;  // the best play, for a look at where it gets stuck
      p.finishFrame = best.frame;
      return p;
    }
    if (a.end == Attempt::End::TooLong) {
      p.why = "no win within " + std::to_string(s.maxFrames / 60) + " s of play";
      p.actions = best.actions;
      p.finishFrame = best.frame;
      return p;
    }
    // Back up from the best play so far, further each time that does not get deeper.
    from = std::max(0LL, best.frame - back);
    prefix.clear();
    for (const Action& x : best.actions)
      if (x.End() <= from) prefix.push_back(x);
    std::fprintf(stderr, "  %s: %s at %.1f s of play (layer %d); backing up to %.1f s\n", job.name.c_str(), EndText(a.end),
                 static_cast<double>(a.frame) / 60.0, a.layer, static_cast<double>(from) / 60.0);
  }
}

std::string EncodeProof(const Proof& p) {
  std::ostringstream s;
  s << (p.proven ? 1 : 0) << ' ' << p.finishFrame << ' ' << p.effort << ' ' << p.plans << ' ' << p.attempts << ' '
    << p.layers << ' ' << p.bestLayer;
  WriteTail(s, p.actions, p.why);
  return s.str();
}

bool DecodeProof(const std::string& text, Proof& p) {
  std::istringstream s(text);
  int proven = 0;
  if (!(s >> proven >> p.finishFrame >> p.effort >> p.plans >> p.attempts >> p.layers >> p.bestLayer)) return false;
  p.proven = proven != 0;
  return ReadTail(s, p.actions, p.why);
}

// ---- the table and the chart ----

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Effort(const Proof& p) {
  return Fixed(static_cast<double>(p.effort) / 60.0, 0) + " s simulated, " + std::to_string(p.plans) + " plans, " +
         std::to_string(p.attempts) + (p.attempts == 1 ? " search" : " searches") + ", " + Fixed(p.wallSeconds, 1) +
         " s";
}

std::string TableText(const ProveOptions& o, const std::vector<Proof>& proofs,
                      const std::map<std::string, double>& difficulty) {
  std::ostringstream s;
  s << "| level | controller | result | taps | seconds | difficulty | search effort |\n"
    << "|---|---|---|---|---|---|---|\n";
  for (const Proof& p : proofs) {
    auto d = difficulty.find(p.level);
    s << "| " << p.level << " | " << TypeForScript(p) << " | "
      << (p.proven && p.replayed ? "finished, replay wins" : p.proven ? "finished, replay FAILED" : "NOT PROVEN") << " | "
      << (p.proven ? std::to_string(p.actions.size()) : "-") << " | "
      << (p.proven ? Fixed(static_cast<double>(p.finishFrame) / 60.0, 2) : "-") << " | "
      << (d != difficulty.end() ? Fixed(d->second, 1) : "-") << " | " << Effort(p) << " |\n";
  }
  s << "\nRun headless at " << o.width << "x" << o.height << ", seed " << o.seed
    << "; seconds are game time from the start to the finish, taps count every tap or hold; the effort is the "
       "play the search simulated, the plans it tried, its searches from the start and the wall time.\n";
  return s.str();
}

// Seconds and taps per level as bars and dots, with the difficulty number as a line.
bool DrawChart(const std::string& file, const std::vector<Proof>& proofs, const std::map<std::string, double>& difficulty,
               std::string& why) {
  const int n = static_cast<int>(proofs.size());
  const int barW = 14, left = 70, right = 80, top = 80, bottom = 110;
  const int width = std::max(760, left + right + n * barW), height = 560;
  const float plotH = static_cast<float>(height - top - bottom);
  double maxSec = 10, maxTaps = 5, maxDiff = 0;
  for (const Proof& p : proofs) {
    if (!p.proven) continue;
    maxSec = std::max(maxSec, static_cast<double>(p.finishFrame) / 60.0);
    maxTaps = std::max(maxTaps, static_cast<double>(p.actions.size()));
  }
  for (const auto& [k, v] : difficulty) maxDiff = std::max(maxDiff, v);
  maxSec = std::ceil(maxSec / 10) * 10;
  maxTaps = std::ceil(maxTaps / 5) * 5;
  if (maxDiff > 0) maxDiff = std::ceil(maxDiff);

  Engine& engine = Engine::Instance();
  engine.Reset();
  auto owned = std::make_unique<Scene>("difficulty-chart");
  Scene* scene = owned.get();
  engine.SetScene(std::move(owned));
  GameObject* camObj = scene->CreateGameObject("ChartCamera");
  camObj->tag = "MainCamera";
  Camera* cam = camObj->AddComponent<Camera>();
  cam->backgroundColor = Color(1, 1, 1, 1);
  if (!Display::OpenHeadless(width, height)) {
    why = "cannot open an offscreen surface of " + std::to_string(width) + "x" + std::to_string(height);
    engine.Reset();
    return false;
  }
  const Color ink(0.15f, 0.17f, 0.22f, 1), grid(0.88f, 0.89f, 0.92f, 1), bar(0.35f, 0.55f, 0.85f, 1),
      failed(0.85f, 0.3f, 0.3f, 1), tapInk(0.95f, 0.55f, 0.1f, 1), diffInk(0.2f, 0.65f, 0.35f, 1);
  auto yOf = [&](double v, double max) { return static_cast<float>(bottom) + plotH * static_cast<float>(v / max); };
  int pass = Renderer::AddOverlayPass(0, [&] {
    Renderer::DrawSolidRect(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), Color(1, 1, 1, 1));
    for (int i = 0; i <= 5; ++i) {
      float y = yOf(maxSec * i / 5, maxSec);
      Renderer::DrawSolidRect(Rect(static_cast<float>(left), y, static_cast<float>(n * barW), 1), grid);
      Renderer::DrawText(Fixed(maxSec * i / 5, 0) + " s", 12, false, Rect(4, y - 8, static_cast<float>(left - 8), 16),
                         TextAnchor::MiddleRight, bar);
      Renderer::DrawText(Fixed(maxTaps * i / 5, 0), 12, false,
                         Rect(static_cast<float>(left + n * barW + 6), y - 8, 28, 16), TextAnchor::MiddleLeft, tapInk);
      if (maxDiff > 0)
        Renderer::DrawText(Fixed(maxDiff * i / 5, 1), 12, false,
                           Rect(static_cast<float>(left + n * barW + 34), y - 8, 34, 16), TextAnchor::MiddleLeft, diffInk);
    }
    std::string group;
    int groups = 0;
    float lastDx = -1, lastDy = -1;
    for (int i = 0; i < n; ++i) {
      const Proof& p = proofs[static_cast<size_t>(i)];
      const float x = static_cast<float>(left + i * barW);
      // Group boundaries (standard, extreme, each mode) with the group's name below.
      std::string g = p.level.substr(0, p.level.size() - 2);
      if (g != group) {
        group = g;
        // Names on two rows, so a short group's name does not run into the next one's.
        const float row = static_cast<float>(bottom) - (groups++ % 2 == 0 ? 40 : 58);
        Renderer::DrawSolidRect(Rect(x, row, 1, static_cast<float>(bottom) + plotH - row), Color(0.6f, 0.6f, 0.65f, 1));
        Renderer::DrawText(g, 12, true, Rect(x + 3, row, 160, 16), TextAnchor::MiddleLeft, ink);
      }
      if (p.proven) {
        double sec = static_cast<double>(p.finishFrame) / 60.0;
        Renderer::DrawSolidRect(Rect(x + 1, static_cast<float>(bottom), barW - 2, yOf(sec, maxSec) - bottom), bar);
        float ty = yOf(static_cast<double>(p.actions.size()), maxTaps);
        Renderer::DrawSolidRect(Rect(x + barW / 2.f - 3, ty - 3, 6, 6), tapInk);
      } else {
        Renderer::DrawSolidRect(Rect(x + 1, static_cast<float>(bottom), barW - 2, plotH), Color(1, 0.85f, 0.85f, 1));
        Renderer::DrawText("x", 12, true, Rect(x, static_cast<float>(bottom) + 2, barW, 14), TextAnchor::MiddleCenter,
                           failed);
      }
      auto d = difficulty.find(p.level);
      if (d != difficulty.end() && maxDiff > 0) {
        float dx = x + barW / 2.f, dy = yOf(d->second, maxDiff);
        // The line joins neighbours of one group.
        if (lastDx >= 0 && i > 0 && proofs[static_cast<size_t>(i - 1)].level.substr(0, p.level.size() - 2) == g) {
          float steps = std::max(std::fabs(dy - lastDy), dx - lastDx);
          for (float t = 0; t <= steps; t += 1) {
            float k = steps > 0 ? t / steps : 0;
            Renderer::DrawSolidRect(Rect(lastDx + (dx - lastDx) * k - 1, lastDy + (dy - lastDy) * k - 1, 2, 2), diffInk);
          }
        }
        Renderer::DrawSolidRect(Rect(dx - 2, dy - 2, 4, 4), diffInk);
        lastDx = dx;
        lastDy = dy;
      } else {
        lastDx = -1;
      }
      if (i % 5 == 4 || n <= 40)
        Renderer::DrawText(p.level.substr(p.level.size() - 2), 10, false,
                           Rect(x - 4, static_cast<float>(bottom) - 18, barW + 8, 14), TextAnchor::MiddleCenter, ink);
    }
    Renderer::DrawText("Levels played to their finish, in list order", 16, true,
                       Rect(static_cast<float>(left), static_cast<float>(height - 34), 600, 22), TextAnchor::MiddleLeft, ink);
    // The legend.
    float lx = static_cast<float>(left);
    auto key = [&](const Color& c, const std::string& text) {
      Renderer::DrawSolidRect(Rect(lx, static_cast<float>(height - 58), 10, 10), c);
      Renderer::DrawText(text, 12, false, Rect(lx + 14, static_cast<float>(height - 62), 300, 18), TextAnchor::MiddleLeft, ink);
      lx += 22 + Renderer::MeasureText(text, 12, false).x;
    };
    key(bar, "seconds of play to the finish (left axis)");
    key(tapInk, "taps or holds (first right axis)");
    if (maxDiff > 0) key(diffInk, "difficulty number (second right axis)");
    if (std::any_of(proofs.begin(), proofs.end(), [](const Proof& p) { return !p.proven; })) key(failed, "x: not proven");
  });
  Display::RenderFrame();
  bool saved = Display::SaveScreenshot(file);
  Renderer::RemoveOverlayPass(pass);
  Display::Close();
  engine.Reset();
  if (!saved) why = "cannot write " + file;
  return saved;
}

bool ReadDifficulty(const std::string& file, std::map<std::string, double>& out, std::string& why) {
  std::optional<std::string> text = Resources::ReadFile(file);
  if (!text) {
    why = "cannot read " + file;
    return false;
  }
  Json j = Json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    why = file + " is not a JSON object of level names and numbers";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it->is_number()) out[it.key()] = it->get<double>();
  return true;
}

}  // namespace

int RunLevelProve(const std::vector<std::string>& args, const std::string& exe) {
  ProveOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--all") {
      o.all = true;
    } else if (a == "--out") {
      if (!value(o.out)) return Usage("--out needs a folder");
    } else if (a == "--table") {
      if (!value(o.table)) return Usage("--table needs a file name");
    } else if (a == "--chart") {
      if (!value(o.chart)) return Usage("--chart needs a file name");
      if (o.chart.size() < 4 || o.chart.compare(o.chart.size() - 4, 4, ".png") != 0)
        return Usage("--chart: the file name must end in .png, got '" + o.chart + "'");
    } else if (a == "--difficulty") {
      if (!value(o.difficulty)) return Usage("--difficulty needs a JSON file");
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return Usage("--assets needs a folder");
    } else if (a == "--player-type") {
      PlayerType t{};
      if (!value(o.playerType) || !TryParseEnum(o.playerType, t))
        return Usage("--player-type needs one of the controllers (Default01 ... FlappyPlayer)");
    } else if (a == "--budget") {
      if (!value(v) || !ParseFiniteDouble(v, o.budget) || o.budget <= 0)
        return Usage("--budget needs a positive number of seconds of play");
    } else if (a == "--jobs") {
      long long n = 0;
      if (!value(v) || !ParseInt64(v, n) || n < 1 || n > 64) return Usage("--jobs needs a number from 1 to 64");
      o.jobs = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(v) || !ParseUint64(v, o.seed)) return Usage("--seed needs a non-negative integer");
    } else if (a == "--size") {
      int w = 0, h = 0;
      char x = 0;
      if (!value(v) || std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 16 || h < 16 || w > 8192 ||
          h > 8192)
        return Usage("--size needs WxH, 16 to 8192 pixels each");
      o.width = w;
      o.height = h;
    } else if (a == "--log") {
      o.log = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option '" + a + "'");
    } else {
      o.levels.push_back(a);
    }
  }
  if (o.all == !o.levels.empty()) return Usage("give level names or --all, not both and not neither");
  if (o.table.empty()) o.table = (fs::path(o.out) / "level-proofs.md").string();

  std::string assets = FindAssetsDir(o.assetsDir, fs::path(exe).parent_path().string());
  if (assets.empty()) {
    std::fprintf(stderr, "zorbly level prove: %s\n",
                 o.assetsDir.empty() ? "assets folder not found (give --assets DIR)"
                                     : ("assets folder not found: " + o.assetsDir).c_str());
    return 1;
  }
  Resources::SetRoot(assets);
  if (!o.assetsDir.empty()) o.assetsDir = assets;
  // Drawing on one thread: a forked copy of the process has only the thread that forked it.
  setenv("ZORBLY_RENDER_THREADS", "1", 1);

  std::map<std::string, double> difficulty;
  if (!o.difficulty.empty()) {
    std::string why;
    if (!ReadDifficulty(o.difficulty, difficulty, why)) {
      std::fprintf(stderr, "zorbly level prove: --difficulty: %s\n", why.c_str());
      return 2;
    }
  }

  // What to prove: each name must be a plain level with a course.
  std::vector<LevelJob> jobs;
  std::vector<std::string> names = o.all ? NumberedLevelsOnDisk() : o.levels;
  if (names.empty()) {
    std::fprintf(stderr, "zorbly level prove: no numbered levels under %s/Levels\n", assets.c_str());
    return 1;
  }
  for (const std::string& name : names) {
    RawLevel raw = ReadRawLevel(name);
    if (!ResolveLevelPath(name)) {
      std::fprintf(stderr, "zorbly level prove: unknown level '%s' (no file Levels/%s.txt or .json under %s)\n",
                   name.c_str(), name.c_str(), assets.c_str());
      return 2;
    }
    if (raw.status != RawLevel::Status::Ok) {
      std::fprintf(stderr, "zorbly level prove: level '%s' cannot be read (see `zorbly level check`)\n", name.c_str());
      return 2;
    }
    if (raw.endless) {
      std::fprintf(stderr, "zorbly level prove: '%s' is an endless level: it has no finish to reach\n", name.c_str());
      return 2;
    }
    LevelJob job;
    job.name = name;
    if (!NumberedLevel(name, job.type)) job.type = PlayerType::Default01;
    if (!o.playerType.empty()) TryParseEnum(o.playerType, job.type);
    jobs.push_back(job);
  }

  std::error_code ec;
  fs::create_directories(o.out, ec);
  if (!fs::is_directory(o.out, ec)) {
    std::fprintf(stderr, "zorbly level prove: cannot make the folder %s\n", o.out.c_str());
    return 1;
  }

  std::vector<Proof> proofs;
  int k = 0;
  for (const LevelJob& job : jobs) {
    ++k;
    std::fprintf(stderr, "[%d/%zu] %s with %s\n", k, jobs.size(), job.name.c_str(), ToString(job.type).c_str());
    auto t0 = std::chrono::steady_clock::now();
    std::string why;
    std::optional<std::string> reply = Collect(Fork([&] { return EncodeProof(ProveInChild(o, job)); }), &why);
    Proof p;
    p.level = job.name;
    p.type = job.type;
    if (!reply || !DecodeProof(*reply, p)) {
      p.proven = false;
      p.why = why.empty() ? "the search sent nothing readable" : why;
    }
    p.level = job.name;
    p.type = job.type;
    p.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (p.proven) {
      std::string scriptName = job.name + ".script";
      std::string script = (fs::path(o.out) / scriptName).string();
      if (!Resources::WriteFileAtomic(script, ScriptText(o, p, scriptName))) {
        std::fprintf(stderr, "zorbly level prove: cannot write %s\n", script.c_str());
        return 1;
      }
      std::string dataDir = MakeTempDir();
      std::string replayWhy;
      p.replayed = !dataDir.empty() && Replay(exe, o, p, script, dataDir, replayWhy);
      if (!dataDir.empty()) fs::remove_all(dataDir, ec);
      if (p.replayed) {
        std::fprintf(stderr, "[%d/%zu] %s: finished in %zu tap%s, %.2f s of play; the replay of %s wins (%s)\n", k,
                     jobs.size(), job.name.c_str(), p.actions.size(), p.actions.size() == 1 ? "" : "s",
                     static_cast<double>(p.finishFrame) / 60.0, script.c_str(), Effort(p).c_str());
      } else {
        p.why = "the search won but its script did not: " + (dataDir.empty() ? "no temporary folder" : replayWhy);
        std::fprintf(stderr, "[%d/%zu] %s: NOT PROVEN: %s\n", k, jobs.size(), job.name.c_str(), p.why.c_str());
      }
    } else {
      std::string best;
      if (p.finishFrame > 0) {
        std::string scriptName = job.name + ".best.script";
        std::string script = (fs::path(o.out) / scriptName).string();
        if (Resources::WriteFileAtomic(script, ScriptText(o, p, scriptName))) best = "; the best play is in " + script;
      }
      std::fprintf(stderr, "[%d/%zu] %s: NOT PROVEN: %s (%s)%s\n", k, jobs.size(), job.name.c_str(), p.why.c_str(),
                   Effort(p).c_str(), best.c_str());
    }
    proofs.push_back(std::move(p));
  }

  std::string table = TableText(o, proofs, difficulty);
  std::fputs(table.c_str(), stdout);
  int rc = 0;
  if (!Resources::WriteFileAtomic(o.table, "# Levels played to their finish\n\n" + table)) {
    std::fprintf(stderr, "zorbly level prove: cannot write %s\n", o.table.c_str());
    rc = 1;
  }
  if (!o.chart.empty()) {
    std::string why;
    if (!DrawChart(o.chart, proofs, difficulty, why)) {
      std::fprintf(stderr, "zorbly level prove: --chart: %s\n", why.c_str());
      rc = 1;
    }
  }
  int failed = 0;
  for (const Proof& p : proofs) failed += p.proven && p.replayed ? 0 : 1;
  std::printf("level prove: %zu of %zu levels finished and replayed\n", proofs.size() - failed, proofs.size());
  if (failed) {
    for (const Proof& p : proofs)
      if (!(p.proven && p.replayed)) std::fprintf(stderr, "not proven: %s: %s\n", p.level.c_str(), p.why.c_str());
    rc = 1;
  }
  return rc;
}

}  // namespace zorbly
