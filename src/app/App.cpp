#include "app/App.h"

#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/Autoplay.h"
#include "app/Backends.h"
#include "app/CommandLine.h"
#include "app/LevelTools.h"
#include "app/Script.h"
#include "core/GameManager.h"
#include "levels/LevelLoaderManager.h"
#include "platform/render/Camera.h"
#include "platform/io/EventLog.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Automation.h"
#include "platform/services/GamesService.h"
#include "platform/services/WebRequest.h"
#include "platform/services/DeviceClock.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace fs = std::filesystem;

namespace {

constexpr int kWindowWidth = 450, kWindowHeight = 800;
constexpr int kHeadlessWidth = 750, kHeadlessHeight = 1334;

struct Run {
  AppOptions options;
  std::unique_ptr<ScriptDriver> script;
  std::unique_ptr<Autoplay> autoplay;  // --autoplay
  long long minFrames = 0;  // --seconds, in frames
  bool scriptDone = true;
  int exitCode = 0;
  bool displayOpen = false;
  bool audioOpen = false;
  DataFolderLock folderLock;  // one running game per data folder, for the whole run
};

// Owns the run between StartApp's release() and FinishApp. Null means that no run is under way.
Run* gRun = nullptr;

// SIGTERM and SIGINT only raise this flag; the frame loop sees it and quits the way the
// window's close button does. A signal often comes twice (to the process and to its group,
// as `timeout` sends it), so only the third one ends the process at once.
volatile std::sig_atomic_t gQuitSignal = 0;
volatile std::sig_atomic_t gQuitSignals = 0;

extern "C" void OnQuitSignal(int sig) {
  gQuitSignal = sig;
  gQuitSignals = gQuitSignals + 1;
  if (gQuitSignals >= 3) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
}

void InstallQuitSignals() {
  gQuitSignal = 0;
  gQuitSignals = 0;
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

void Fatal(const std::string& message) { Log::Alert("zorbly: " + message); }

void UsageError(const std::string& message) {
  std::fprintf(stderr, "zorbly: %s\nTry 'zorbly --help'.\n", message.c_str());
}

// The /proc link names the real binary even when it was started through a symlink. Where the link
// cannot be read, argv0 is made absolute against the current folder. An empty result makes
// FindAssetsDir leave out the folders relative to the program.
std::string ExecutableDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    if (!argv0 || !*argv0) return {};
    exe = fs::absolute(argv0, ec);
    if (ec) return {};
  }
  return exe.parent_path().string();
}

// The error_code overload makes a missing or unreadable path count as "no" instead of throwing.
bool IsAssetsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p / "scenes", ec);
}

// Empty input is a success with an empty text: copying nothing sets the fail bit on `ss`, not on
// `in`, and only a bad `in` is reported.
bool ReadAll(std::istream& in, std::string& out) {
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

bool ReadScript(const std::string& source, std::string& text, std::string& why) {
  if (source == "-") {
    if (!ReadAll(std::cin, text)) {
      why = "--script: cannot read standard input";
      return false;
    }
    return true;
  }
  auto content = Resources::ReadFile(source);
  if (!content) {
    why = "--script: cannot read '" + source + "'";
    return false;
  }
  text = std::move(*content);
  return true;
}

// False when some settings could not be saved (already alerted).
bool TearDown(Run& r) {
  // Components may hold textures and sounds: the scene goes before the backends.
  Engine::Instance().Reset();
  WebRequests::StopAll();  // requests still in flight are abandoned, their workers joined
  if (r.audioOpen) Backends::CloseAudio();
  if (r.displayOpen) Backends::CloseDisplay();
  r.audioOpen = r.displayOpen = false;
  bool saved = Prefs().Close();
  Games().Close();
  Analytics().CloseFile();
  AppEvents().CloseFile();
  DeviceActions().CloseFile();
  Automation::Reset();
  r.folderLock.Release();
  return saved;
}

}  // namespace

// An explicit folder only has to exist; it is not searched for scenes/, and there is no fallback,
// so a mistyped --assets ends in an error rather than in a run on some other folder.
std::string FindAssetsDir(const std::string& explicitDir, const std::string& exeDir) {
  std::error_code ec;
  if (!explicitDir.empty()) {
    fs::path p(explicitDir);
    if (!fs::is_directory(p, ec)) return {};
    return fs::absolute(p, ec).lexically_normal().string();
  }
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("ZORBLY_ASSETS"); env && *env) candidates.emplace_back(env);
  if (!exeDir.empty()) {
    fs::path e(exeDir);
    candidates.push_back(e / "assets");
    candidates.push_back(e / ".." / "assets");
    candidates.push_back(e / ".." / ".." / "assets");
    candidates.push_back(e / ".." / "share" / "zorbly" / "assets");
  }
  candidates.emplace_back("assets");
  // The first match wins. With exeDir /opt/z/build/bin, the candidate two levels up comes back as
  // /opt/z/assets, absolute and without the dots.
  for (const auto& c : candidates)
    if (IsAssetsDir(c)) return fs::absolute(c, ec).lexically_normal().string();
  return {};
}

// A variable that is set but empty counts as unset. An empty result stops StartApp with exit code
// 1.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "zorbly").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "zorbly").string();
  return {};
}

int StartApp(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLine cl = ParseCommandLine(args);
  switch (cl.action) {
    case CommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("zorbly %s\n", ZORBLY_VERSION);
      return 0;
    case CommandLine::Action::LevelTool:
      return RunLevelTool(cl.toolArgs);
    case CommandLine::Action::Error:
      UsageError(cl.error);
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  AppOptions& o = cl.options;
  if (const char* env = std::getenv("ZORBLY_REFERENCE_ADDRESSES"); o.referenceAddresses.empty() && env && *env) {
    std::string why;
    if (!ParseReferenceAddresses(env, o.referenceAddresses, why) || !ReferenceAddressesAllowed(o, why)) {
      UsageError("$ZORBLY_REFERENCE_ADDRESSES: " + why);
      return 2;
    }
  }
  // --log keeps the log on even after the game switches it off at start-up.
  Log::ForceEnabled(o.log);
  Log::SetEnabled(o.log);

  // The script is read and checked whole before anything starts.
  std::vector<ScriptCommand> commands;
  if (!o.script.empty()) {
    std::string text, why;
    if (!ReadScript(o.script, text, why)) {
      UsageError(why);
      return 2;
    }
    if (!ParseScript(text, commands, why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 2;
    }
  }

  std::string assets = FindAssetsDir(o.assetsDir, ExecutableDir(argc > 0 ? argv[0] : nullptr));
  if (assets.empty()) {
    Fatal(o.assetsDir.empty() ? "assets folder not found (tried $ZORBLY_ASSETS, next to the program and ./assets; "
                                "give --assets DIR)"
                              : "assets folder not found: " + o.assetsDir);
    return 1;
  }
  std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  if (dataDir.empty()) {
    Fatal("no data folder: set XDG_DATA_HOME or HOME, or give --data-dir DIR");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (!fs::is_directory(dataDir, ec)) {
    Fatal("cannot create the data folder " + dataDir);
    return 1;
  }

  auto run = std::make_unique<Run>();
  Run& r = *run;
  r.options = o;
  // Before the store opens: a second copy on the same folder must not touch it.
  std::string lockWhy;
  switch (r.folderLock.Acquire(dataDir, &lockWhy)) {
    case DataFolderLock::Result::Locked:
      break;
    case DataFolderLock::Result::HeldElsewhere:
      Fatal(lockWhy + "; close it first, or give another --data-dir");
      return 1;
    case DataFolderLock::Result::Failed:
      Log::Alert("zorbly: " + lockWhy + "; starting anyway, but a second copy on this folder would not be stopped");
      break;
  }
  if (r.options.width == 0) {
    r.options.width = o.headless ? kHeadlessWidth : kWindowWidth;
    r.options.height = o.headless ? kHeadlessHeight : kWindowHeight;
  }

  Resources::SetRoot(assets);
  Prefs().Open(dataDir);  // on failure the store alerts and keeps working in memory
  Games().Open(dataDir);  // leaderboard scores; on failure alerted, and posts fail
  Analytics().OpenFile((fs::path(dataDir) / "analytics.jsonl").string());
  AppEvents().OpenFile((fs::path(dataDir) / "app_events.jsonl").string());
  DeviceActions().OpenFile((fs::path(dataDir) / "device.jsonl").string());
  if (o.seed) Random::Seed(*o.seed);
  else Random::SeedFromEntropy();

  Automation::Reset();
  Automation::SetAutoplay(o.autoplay);
  Automation::SetAdsPolicy(o.ads);
  Automation::SetScripted(!o.script.empty());
  Automation::SetReferenceAddresses(o.referenceAddresses);
  // A player's game may reach the internet; test and tool runs stay on this machine unless asked.
  WebRequests::SetLoopbackOnly(o.Automated() && !o.online);

  Engine& engine = Engine::Instance();
  engine.Reset();
  // Values whose save failed (another process holding the file, a full disk) are retried.
  engine.AddHook(EnginePhase::AfterFrame, [] { Prefs().RetryUnsaved(Time::realtimeSinceStartup); });
  InstallQuitSignals();
  const bool fixed = o.headless || o.fixedFrames;
  engine.SetClockMode(fixed ? Engine::ClockMode::Fixed : Engine::ClockMode::Wall);
  // Headless runs count frames so they repeat; seeded ones also start on a fixed date.
  DeviceClock::Start(o.seed && fixed ? DeviceClock::kFixedEpoch : DeviceClock::WallNow(),
                     fixed ? DeviceClock::Mode::Frames : DeviceClock::Mode::Wall);

  std::string why;
  if (!Backends::OpenDisplay(o.headless, r.options.width, r.options.height, why)) {
    Fatal((o.headless ? "cannot open the offscreen display: " : "cannot open a window: ") + why);
    TearDown(r);
    return 1;
  }
  r.displayOpen = true;
  Color clear;
  if (!o.clearColor.empty() && Color::FromHex(o.clearColor.c_str(), clear)) Camera::SetClearColorOverride(clear);
  else Camera::SetClearColorOverride(std::nullopt);
  if (Backends::OpenAudio(o.headless, why)) r.audioOpen = true;
  else Log::Error("zorbly: no audio: " + why);  // the game plays on silently

  auto scene = std::make_unique<Scene>(o.scene);
  // The main scene is the first of the build; every other scene (the level test scene) is not,
  // which is what the ball's contact rules and the default-type lookup go by.
  scene->buildIndex = o.scene == "main" ? 0 : 1;
  LevelLoaderManager::levelOverride.reset();
  LevelLoaderManager::playerTypeOverride.reset();
  if (!o.level.empty()) LevelLoaderManager::levelOverride = o.level;
  if (PlayerType t; !o.playerType.empty() && TryParseEnum(o.playerType, t)) LevelLoaderManager::playerTypeOverride = t;
  // In the main scene the same options give the course behind the main page (a mode's endless
  // course by default).
  GameManager::mainPlayerTypeOverride = o.scene == "main" ? LevelLoaderManager::playerTypeOverride : std::nullopt;
  GameManager::mainLevelOverride.reset();
  if (GameManager::mainPlayerTypeOverride && !o.level.empty()) GameManager::mainLevelOverride = o.level;
  std::vector<std::string> errors;
  // Set first, so components that look for the active scene while waking find this one.
  Scene* s = scene.get();
  engine.SetScene(std::move(scene));
  if (!LoadSceneAsset(*s, o.scene, &errors)) {
    std::string msg = "scene '" + o.scene + "' does not load";
    if (!errors.empty()) msg += ": " + errors.front();
    if (errors.size() > 1) msg += " (and " + std::to_string(errors.size() - 1) + " more, see --log)";
    Fatal(msg);
    TearDown(r);
    return 1;
  }

  if (!commands.empty() || !o.script.empty()) {
    ScriptBackend backend;
    backend.screenSize = [](int& w, int& h) { Backends::ScreenSize(w, h); };
    backend.screenshot = [](const std::string& path, std::string& e) { return Backends::SaveScreenshot(path, e); };
    backend.press = [](const std::string& name, std::string& e) { return Backends::PressButton(name, e); };
    backend.resize = [](int w, int h, std::string& e) { return Backends::ResizeDisplay(w, h, e); };
    r.script = std::make_unique<ScriptDriver>(std::move(commands), std::move(backend));
    r.scriptDone = false;
  }
  if (o.seconds) r.minFrames = std::llround(*o.seconds * 60.0);
  if (o.autoplay) r.autoplay = std::make_unique<Autoplay>();
  gRun = run.release();
  return -1;
}

bool AppFrame() {
  if (!gRun) return false;
  Run& r = *gRun;
  Engine& engine = Engine::Instance();
  if (gQuitSignal && !engine.quitRequested()) engine.RequestQuit(0);  // as the close button
  if (engine.quitRequested()) return false;
  if (r.script && !r.scriptDone) {
    switch (r.script->Step()) {
      case ScriptDriver::Result::RunFrame:
        break;
      case ScriptDriver::Result::Finished:
        r.scriptDone = true;
        break;
      case ScriptDriver::Result::Quit:
        engine.RequestQuit(0);
        return false;
      case ScriptDriver::Result::Failed:
        std::fprintf(stderr, "%s\n", r.script->error().c_str());
        Log::Error(r.script->error());
        engine.RequestQuit(2);
        return false;
    }
  }
  // A run ends once the script is done and --seconds (if given) have passed; a run without a
  // script or --seconds (windowed) goes on until the window closes.
  bool timed = r.options.seconds.has_value();
  bool hasScript = r.script != nullptr;
  // Always at least one frame, so there is something to screenshot.
  if ((hasScript || timed) && r.scriptDone && Time::frameCount >= r.minFrames && Time::frameCount > 0) {
    engine.RequestQuit(0);
    return false;
  }
  if (r.autoplay) r.autoplay->Step();
  engine.Frame();
  if (engine.clockMode() == Engine::ClockMode::Wall) engine.Pace();
  return !engine.quitRequested();
}

int FinishApp() {
  if (!gRun) return 1;
  std::unique_ptr<Run> run(gRun);
  gRun = nullptr;
  Run& r = *run;
  int code = Engine::Instance().quitRequested() ? Engine::Instance().exitCode() : 0;
  if (code == 0 && !r.options.screenshot.empty()) {
    std::string why;
    if (!Backends::SaveScreenshot(r.options.screenshot, why)) {
      Fatal("--screenshot " + r.options.screenshot + ": " + why);
      code = 1;
    }
  }
  // Every way a run ends comes through here: the game keeps what a run in progress earned.
  if (Scene* s = Engine::Instance().scene()) s->SendApplicationQuit();
  if (!TearDown(r) && code == 0) code = 1;  // progress was lost: say so in the exit code
  return code;
}

int RunApp(int argc, char** argv) {
  int code = StartApp(argc, argv);
  if (code >= 0) return code;
  while (AppFrame()) {
  }
  return FinishApp();
}

}  // namespace zorbly
