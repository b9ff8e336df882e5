#include "app/LevelIdleCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/App.h"
#include "app/LevelTools.h"
#include "app/CommandLine.h"
#include "core/EventManager.h"
#include "core/GameEnums.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoader.h"
#include "levels/LevelLoaderManager.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "player/BasePlayer.h"
#include "player/PlayerManager.h"
#include "player/TapPlayer.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;

// An untouched ball may score this much on a course and no more: one lucky pass, not a stream.
constexpr int kIdleLimit = 1;

struct IdleOptions {
  std::vector<std::string> names;
  bool all = false;
  double seconds = 60;
  int seeds = 5;  // endless courses: their openings and pools are drawn, so several draws are played
  int part = 0, parts = 1;
  std::string assetsDir;
  bool log = false;
  bool trace = false;  // the ball's way, every quarter of a second
  std::vector<long long> tapFrames;  // --tap-at: taps before these frames, then the ball is left alone
};

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "zorbly level idle-check: %s\n"
               "usage: zorbly level idle-check NAME...|--all [--seconds S] [--seeds N] [--part K/N] [--tap-at T,...] [--trace]\n"
               "                             [--assets DIR] [--log]\n",
               why.c_str());
  return 2;
}

struct Pass {
  double time;
  int points;
  int layer;  // template number of the layer the ball was in, 0 when none
};

struct IdleRun {
  std::string level;
  uint64_t seed = 0;
  bool endless = false;
  bool flipped = false;  // the controllers' first push went to the other side
  PlayerType type = PlayerType::Default01;
  int points = 0;
  int jumps = 0;
  std::vector<Pass> passes;
  std::string end;  // how the time ended: died, finished, resting, moving
  std::string error;
};

// The controller a course is played with: a mode's files carry the mode's name in front,
// every other course (standard, extreme, main, tutorial) is the default controller's.
PlayerType TypeForLevel(const std::string& name) {
  for (int t = 0; t < kPlayerTypeCount; ++t) {
    std::string mode = ToString(static_cast<PlayerType>(t));
    if (name.size() > mode.size() && name.compare(0, mode.size(), mode) == 0) return static_cast<PlayerType>(t);
  }
  return PlayerType::Default01;
}

// The template number of the live layer that holds world height y, 0 when none does.
int LayerAt(const LevelLoader& loader, float y) {
  for (const Ref<LayerPrefab>& l : loader.instantiatedObjects) {
    if (!l) continue;
    float c = l->transform()->position().y;
    if (std::fabs(y - c) <= l->LayerSize * 0.5f) return l->layerIndex + 1;
  }
  return 0;
}

// One course, one draw: the level test scene lays the course out and starts the ball with the
// course's controller; then frames run with no touch until the time is up, the ball dies or it
// reaches the finish. Nothing is drawn: no display is open, so frames only step the game.
//
// A tap controller pushes to the other side of its last push, and keeps that side from one run
// to the next, so the first jump of a run goes left or right by the taps of the run before.
// `flipped` plays the course as after an odd number of them: the side every tap controller
// template of the player manager starts with is turned round for the run (and back after it).
IdleRun PlayUntouched(const std::string& level, uint64_t seed, bool endless, bool flipped, const IdleOptions& o) {
  IdleRun r;
  r.level = level;
  r.seed = seed;
  r.endless = endless;
  r.flipped = flipped;
  r.type = TypeForLevel(level);

  Engine& engine = Engine::Instance();
  engine.Reset();
  engine.SetClockMode(Engine::ClockMode::Fixed);
  EventManager& events = EventManager::Instance();
  events.ClearAll();
  Input::Reset();
  Physics2D::Reset();
  PlayerManager::isPlayerDead = true;
  LevelLoaderManager::currentLevel.reset();
  LevelLoaderManager::levelOverride = level;
  LevelLoaderManager::playerTypeOverride = r.type;
  Random::Seed(seed);

  auto owned = std::make_unique<Scene>("level_test");
  owned->buildIndex = 1;
  Scene* scene = owned.get();
  engine.SetScene(std::move(owned));
  std::vector<std::string> errors;
  if (!LoadSceneAsset(*scene, "level_test", &errors)) {
    r.error = "the level test scene does not load" + (errors.empty() ? std::string() : ": " + errors.front());
    return r;
  }
  std::vector<TapPlayer*> turned;
  if (GameObject* pmObj = flipped ? scene->Find("/PlayerManager") : nullptr)
    if (PlayerManager* pm = pmObj->GetComponent<PlayerManager>())
      for (const Ref<BasePlayer>& t : pm->playerTypes)
        if (auto* tap = dynamic_cast<TapPlayer*>(t.get());
            tap && std::find(turned.begin(), turned.end(), tap) == turned.end()) {
          tap->modifier = -tap->modifier;
          turned.push_back(tap);
        }
  struct TurnBack {
    std::vector<TapPlayer*>& list;
    ~TurnBack() {
      for (TapPlayer* t : list) t->modifier = -t->modifier;
    }
  } turnBack{turned};
  GameObject* loaderObj = scene->Find("/LevelLoader");
  LevelLoader* loader = loaderObj ? loaderObj->GetComponent<LevelLoader>() : nullptr;

  bool dead = false, finished = false;
  double now = 0;
  auto ballPosition = []() -> std::optional<Vector2> {
    PlayerManager* pm = PlayerManager::Instance();
    BasePlayer* p = pm ? pm->currentPlayer.get() : nullptr;
    Rigidbody2D* rb = p ? p->rb.get() : nullptr;
    if (!rb) return std::nullopt;
    return rb->position();
  };
  events.onPlayerCoin.Add([&](int points) {
    std::optional<Vector2> at = ballPosition();
    r.points += points;
    r.passes.push_back({now, points, loader && at ? LayerAt(*loader, at->y) : 0});
  });
  events.onPlayerJump.Add([&] { ++r.jumps; });
  events.onPlayerDeath.Add([&] { dead = true; });
  events.onFinishLevel.Add([&] { finished = true; });

  const long long frames = std::llround(o.seconds * 60);
  Vector2 restAt;
  double restSince = -1;
  long long f = 0;
  for (; f < frames && !dead && !finished; ++f) {
    now = static_cast<double>(f) / 60;
    // A tap is the pointer down for one frame and up the next, as a finger makes it.
    for (long long t : o.tapFrames) {
      if (f == t) Input::PointerDown(0, {375, 667});
      if (f == t + 1) Input::PointerUp(0, {375, 667});
    }
    engine.Frame();
    if (engine.quitRequested()) {
      r.error = "the course does not start (see --log)";
      break;
    }
    if (std::optional<Vector2> at = ballPosition()) {
      if (o.trace && f % 15 == 0)
        std::fprintf(stderr, "  %5.2f s  (%6.2f, %7.2f)  layer %d\n", now, static_cast<double>(at->x),
                     static_cast<double>(at->y), loader ? LayerAt(*loader, at->y) : 0);
      if (restSince < 0 || (*at - restAt).magnitude() > 0.05f) {
        restAt = *at;
        restSince = now;
      }
    }
  }
  now = static_cast<double>(f) / 60;
  char b[160];
  std::optional<Vector2> at = ballPosition();
  int layer = loader && at ? LayerAt(*loader, at->y) : 0;
  if (dead) std::snprintf(b, sizeof b, "died at %.1f s", now);
  else if (finished) std::snprintf(b, sizeof b, "finished at %.1f s", now);
  else if (at && now - restSince >= 1) std::snprintf(b, sizeof b, "rests from %.1f s", restSince);
  else std::snprintf(b, sizeof b, "still moving");
  r.end = b;
  if (at) {
    std::snprintf(b, sizeof b, " at (%.1f, %.1f)", static_cast<double>(at->x), static_cast<double>(at->y));
    r.end += b;
  }
  if (layer) r.end += " in layer " + std::to_string(layer);
  events.ClearAll();
  engine.Reset();
  return r;
}

std::string PassList(const IdleRun& r) {
  std::string s;
  for (const Pass& p : r.passes) {
    char b[64];
    std::snprintf(b, sizeof b, "%s%+d @%.1fs L%d", s.empty() ? "" : ", ", p.points, p.time, p.layer);
    s += b;
  }
  return s.empty() ? "-" : s;
}

void PrintRow(const IdleRun& r) {
  std::string seed = r.endless ? std::to_string(r.seed) : "-";
  std::printf("%-24s %-15s %5s %-7s %6d %5d  %-4s %s; passes: %s\n", r.level.c_str(), ToString(r.type).c_str(),
              seed.c_str(), r.flipped ? "flipped" : "as-is", r.points, r.jumps, r.error.empty() ? (r.points > kIdleLimit ? "OVER" : "ok") : "ERR",
              r.error.empty() ? r.end.c_str() : r.error.c_str(), PassList(r).c_str());
  std::fflush(stdout);
}

void PrintHeader() {
  std::printf("%-24s %-15s %5s %-7s %6s %5s  %-4s %s\n", "course", "controller", "seed", "side", "points", "jumps", "",
              "end");
}

bool ParsePart(const std::string& v, int& k, int& n) {
  size_t slash = v.find('/');
  if (slash == std::string::npos) return false;
  uint64_t a = 0, b = 0;
  if (!ParseUint64(v.substr(0, slash), a) || !ParseUint64(v.substr(slash + 1), b)) return false;
  if (b < 1 || b > 64 || a < 1 || a > b) return false;
  k = static_cast<int>(a) - 1;
  n = static_cast<int>(b);
  return true;
}

}  // namespace

int RunLevelIdleCheck(const std::vector<std::string>& args) {
  IdleOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--all") {
      o.all = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--tap-at") {
      // Game seconds of taps before the ball is left alone, e.g. 4 or 4,6.5.
      if (!value(v)) return Usage("--tap-at needs game seconds, e.g. 4 or 4,6.5");
      for (size_t at = 0; at <= v.size();) {
        size_t comma = std::min(v.find(',', at), v.size());
        std::string item = v.substr(at, comma - at);
        char* end = nullptr;
        double t = std::strtod(item.c_str(), &end);
        if (item.empty() || !end || *end || !(t >= 0 && t <= 600))
          return Usage("--tap-at: expected game seconds from 0 to 600 separated by commas, got '" + v + "'");
        long long frame = std::llround(t * 60);
        // Two taps need a frame with the pointer up between them.
        for (long long other : o.tapFrames)
          if (std::llabs(other - frame) < 2) return Usage("--tap-at: taps must be at least 2 frames apart");
        o.tapFrames.push_back(frame);
        at = comma + 1;
      }
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return Usage("--assets needs a folder");
    } else if (a == "--seconds") {
      if (!value(v)) return Usage("--seconds needs a number of seconds");
      char* end = nullptr;
      o.seconds = std::strtod(v.c_str(), &end);
      if (!end || *end || !(o.seconds >= 1 && o.seconds <= 600))
        return Usage("--seconds: expected 1 to 600 seconds, got '" + v + "'");
    } else if (a == "--seeds") {
      uint64_t n = 0;
      if (!value(v) || !ParseUint64(v, n) || n < 1 || n > 1000)
        return Usage("--seeds: expected 1 to 1000 draws for each endless course");
      o.seeds = static_cast<int>(n);
    } else if (a == "--part") {
      if (!value(v) || !ParsePart(v, o.part, o.parts))
        return Usage("--part: expected K/N with 1 <= K <= N <= 64, e.g. 1/2");
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option '" + a + "'");
    } else {
      o.names.push_back(a);
    }
  }
  if (o.all == !o.names.empty()) return Usage(o.all ? "give level names or --all, not both" : "give level names or --all");

  const std::string assets = OpenLevelToolAssets("idle-check", o.assetsDir);
  if (assets.empty()) return 1;
  Log::ForceEnabled(o.log);
  Log::SetEnabled(o.log);

  std::vector<std::string> names = o.all ? ShippedLevelNames() : o.names;
  if (names.empty()) {
    std::fprintf(stderr, "zorbly level idle-check: no level files under %s/Levels\n", assets.c_str());
    return 1;
  }
  // Every course with its draws; a part takes every N-th of them, so parts run side by side.
  struct Job {
    std::string level;
    uint64_t seed;
    bool endless;
    bool flipped;
  };
  std::vector<Job> jobs;
  for (const std::string& n : names) {
    std::shared_ptr<LevelData> data = LevelLoader::GetLevelDataFromString(n);
    bool endless = data && data->endlesLayers.has_value();
    for (int s = 1; s <= (endless ? o.seeds : 1); ++s)
      for (bool flipped : {false, true}) jobs.push_back({n, static_cast<uint64_t>(s), endless, flipped});
  }
  std::vector<Job> mine;
  for (size_t i = 0; i < jobs.size(); ++i)
    if (static_cast<int>(i % static_cast<size_t>(o.parts)) == o.part) mine.push_back(jobs[i]);

  const bool tty = isatty(STDERR_FILENO) != 0;
  PrintHeader();
  std::vector<IdleRun> over, failed;
  int courses = 0;
  std::string lastLevel;
  for (size_t i = 0; i < mine.size(); ++i) {
    const Job& j = mine[i];
    if (j.level != lastLevel) ++courses, lastLevel = j.level;
    if (tty) std::fprintf(stderr, "\ridle-check: %zu/%zu %-24s\033[K", i + 1, mine.size(), j.level.c_str());
    IdleRun r = PlayUntouched(j.level, j.seed, j.endless, j.flipped, o);
    if (tty) std::fprintf(stderr, "\r\033[K");
    PrintRow(r);
    if (!r.error.empty()) failed.push_back(r);
    else if (r.points > kIdleLimit) over.push_back(r);
  }
  LevelLoaderManager::levelOverride.reset();
  LevelLoaderManager::playerTypeOverride.reset();
  ClearPrefabCache();

  if (!over.empty() || !failed.empty()) {
    std::printf("\nover the limit of %d point%s or not played:\n", kIdleLimit, kIdleLimit == 1 ? "" : "s");
    PrintHeader();
    for (const IdleRun& r : failed) PrintRow(r);
    for (const IdleRun& r : over) PrintRow(r);
  }
  std::string how = o.tapFrames.empty() ? "without a tap"
                                        : "left alone after " + std::to_string(o.tapFrames.size()) +
                                              (o.tapFrames.size() == 1 ? " tap" : " taps");
  std::printf("level idle-check: %zu runs of %.0f s over %d courses %s: %zu over %d point%s, %zu not played\n",
              mine.size(), o.seconds, courses, how.c_str(), over.size(), kIdleLimit, kIdleLimit == 1 ? "" : "s",
              failed.size());
  return over.empty() && failed.empty() ? 0 : 1;
}

}  // namespace zorbly
