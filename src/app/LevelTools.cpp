/*
 * Runs the `zorbly level` tools and turns each result into a process exit code. `RunLevelTool`
 * passes prove, idle-check and difficulty on to their own runners; for the rest it parses the
 * options, sets the assets root, and calls `Check`, `Search` or `Preview`. The root has to be set
 * first, since the prefab and the level files are both found through `Resources`. `Check` and
 * `Search` walk the Levels folder and parse each file by its exact path, while `Preview` loads one
 * level through `LevelLoader`, builds it in a scene and renders it offscreen. A bad command line
 * gives 2, a failed run 1.
 */
#include "app/LevelTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "app/App.h"
#include "app/LevelProve.h"
#include "app/CommandLine.h"
#include "app/LevelDifficulty.h"
#include "app/LevelIdleCheck.h"
#include "levels/LevelLoader.h"
#include "levels/authoring/LevelLoaderPreview.h"
#include "levels/authoring/LevelReading.h"
#include "levels/authoring/LevelSearch.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;

const char* const kTemplateList = "prefabs/world/LevelLoader";
// Limit in pixels for either side of the preview. `Preview` lowers the scale to meet it instead of
// cropping: at 40 pixels per unit that starts above 400 units, margins included.
constexpr int kMaxImageSide = 16000;

struct ToolOptions {
  std::string command;
  std::vector<std::string> positional;
  std::string assetsDir;
  std::string out;
  bool bottomToTop = false;
  float scale = 40;  // pixels per world unit
  bool log = false;
  // Empty means `Preview` draws a seed itself, which keeps an explicit `--seed 0` distinct from no
  // seed.
  std::optional<uint64_t> seed;  // preview: the endless opening's draw
};

// Returns the exit code for a bad command line, so a caller can print and leave with one `return
// Usage(...)`.
int Usage(const std::string& why) {
  std::fprintf(stderr,
               "zorbly level: %s\n"
               "usage: zorbly level preview NAME --out FILE.png [--bottom-to-top] [--scale PX_PER_UNIT] [--seed N]\n"
               "                           [--assets DIR]\n"
               "       zorbly level search 3,12 [--assets DIR]\n"
               "       zorbly level check [--assets DIR]\n"
               "       zorbly level idle-check NAME...|--all [--seconds S] [--seeds N] [--part K/N] [--assets DIR]\n"
               "       zorbly level difficulty NAME...|--all [--assets DIR]\n",
               why.c_str());
  return 2;
}

// Folder of the running program, read from the Linux /proc link; empty if the link cannot be read.
std::string ExeDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// Collects the error lines logged while it lives, so a tool can say why something failed.
struct ErrorLines {
  // The sink holds `this`, so an instance must stay where it was built and not be copied. `lines`
  // is declared before `id` and so exists before the sink is registered.
  ErrorLines()
      : id(Log::AddSink([this](bool isError, std::string_view line) {
          // Keeps the first 20 error lines and drops later ones, so a flood of errors stays
          // readable. The text is copied out of the view.
          if (isError && lines.size() < 20) lines.emplace_back(line);
        })) {}
  ~ErrorLines() { Log::RemoveSink(id); }
  std::vector<std::string> lines;
  int id;
};

// The shipped template list: the `Layers` of the LevelLoader prefab. nullptr (message printed).
GameObject* TemplateListPrefab() {
  // Must exist before `LoadPrefab` runs, or the reasons for a failed load would be missed.
  ErrorLines errors;
  GameObject* prefab = LoadPrefab(kTemplateList);
  if (!prefab || !prefab->GetComponent<LevelLoader>()) {
    std::fprintf(stderr, "zorbly level: cannot read the layer template list %s (a LevelLoader prefab) under %s\n",
                 kTemplateList, Resources::Root().c_str());
    for (const std::string& l : errors.lines) std::fprintf(stderr, "  %s\n", l.c_str());
    return nullptr;
  }
  return prefab;
}

struct LevelFileEntry {
  std::string file;  // path under Levels/, with its extension
  std::string name;  // the level name the game would load it by
};

// Every regular file under Levels/, sorted by path.
std::vector<LevelFileEntry> ListLevelFiles(bool& folderFound) {
  std::vector<LevelFileEntry> out;
  std::error_code ec;
  fs::path folder = fs::path(Resources::Root()) / "Levels";
  // Lets callers tell a missing folder, which they treat as a failure, from one that is merely
  // empty.
  folderFound = fs::is_directory(folder, ec);
  if (!folderFound) return out;
  // The `ec` overloads report errors without throwing. If stepping to the next entry fails, the
  // walk ends and the files found so far are returned.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string rel = it->path().lexically_relative(folder).generic_string();
    std::string name = rel;
    // Strips one extension at most: `a/3.txt` becomes `a/3`, and `3.json.txt` becomes `3.json`.
    // The size test leaves a path that is nothing but the extension as it is.
    for (const char* ext : {".txt", ".json"}) {
      std::string e(ext);
      if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
        name.resize(name.size() - e.size());
        break;
      }
    }
    out.push_back({rel, name});
  }
  // Directory order is unspecified, so sorting is what makes the output the same from run to run.
  std::sort(out.begin(), out.end(), [](const LevelFileEntry& a, const LevelFileEntry& b) { return a.file < b.file; });
  return out;
}

// Reads one file exactly (not whichever of NAME.txt / NAME.json the game would pick).
RawLevel ReadLevelFileExactly(const LevelFileEntry& e) {
  std::optional<std::string> path = ResolveLevelPath(e.file);
  if (!path) {
    RawLevel r;
    r.status = RawLevel::Status::Unreadable;  // a link out of the levels folder
    return r;
  }
  std::optional<std::string> text = Resources::ReadFile(*path);
  if (!text) {
    RawLevel r;
    r.status = RawLevel::Status::Unreadable;
    return r;
  }
  RawLevel r = ParseRawLevel(text);
  return r;
}

// Parses every file under Levels/ and prints one stderr line per problem; one file can add
// several. Any problem makes the exit code 1, and the summary goes to stdout either way.
int Check(const ToolOptions&) {
  GameObject* prefab = TemplateListPrefab();
  if (!prefab) return 1;
  // Signed on purpose: compared with an unsigned size, a negative layer number would convert to a
  // huge value and be reported as above the count.
  const long long templates = static_cast<long long>(prefab->GetComponent<LevelLoader>()->Layers.size());
  bool folderFound = false;
  std::vector<LevelFileEntry> files = ListLevelFiles(folderFound);
  if (!folderFound) {
    std::fprintf(stderr, "zorbly level check: no Levels folder under %s\n", Resources::Root().c_str());
    return 1;
  }
  int problems = 0, plain = 0, endless = 0;
  auto report = [&](const std::string& file, const std::string& what) {
    std::fprintf(stderr, "Levels/%s: %s\n", file.c_str(), what.c_str());
    ++problems;
  };
  for (const LevelFileEntry& e : files) {
    RawLevel r = ReadLevelFileExactly(e);
    // Each `continue` goes on to the next file, so the layer tests below see only files with
    // status `Ok`. Unreadable and non-object files count in the file total but as neither plain
    // nor endless, so the two counts may add up to less.
    switch (r.status) {
      case RawLevel::Status::Unreadable:
        report(e.file, "unreadable file");
        continue;
      case RawLevel::Status::NoText:
        report(e.file, "unreadable file: not valid JSON");
        continue;
      case RawLevel::Status::NotAnObject:
        report(e.file, "unreadable file: the top value is not a JSON object");
        continue;
      case RawLevel::Status::InvalidEndless:
        report(e.file, "invalid endless file: \"Layers\" must be an object of number lists, only the last may be empty");
        ++endless;
        continue;
      case RawLevel::Status::Ok:
        break;
    }
    (r.endless ? endless : plain) += 1;
    // Plain files the game would read without complaint but start as a course with no layer.
    const char* const kEmptyCourse = ": the level would load as an empty course";
    // One chain, so a file gets at most one empty-course line. The order matters too: `front()` is
    // reached only once the list is known not to be empty.
    if (!r.endless && !r.hasLayers) report(e.file, std::string("no \"Layers\" list") + kEmptyCourse);
    else if (!r.endless && !r.layersIsList)
      report(e.file, std::string("\"Layers\" is not a list of layer numbers") + kEmptyCourse);
    else if (!r.endless && r.layers.empty()) report(e.file, std::string("\"Layers\" is empty") + kEmptyCourse);
    else if (!r.endless && r.layers.front() <= 0)
      report(e.file, "the first layer number is " + std::to_string(r.layers.front()) + ", which ends the course at once" +
                         kEmptyCourse);
    for (const std::string& v : r.notNumbers) report(e.file, "entry " + v + " is not a layer number");
    std::vector<int> seen;
    // Reports each number once per file: with 40 templates, the layers 3, 41, 41 give a single
    // line for 41. Numbers count from 1, so 40 itself is still valid.
    for (int n : r.AllNumbers()) {
      if (n <= templates || std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
      seen.push_back(n);
      report(e.file, "layer " + std::to_string(n) + " is above the template count " + std::to_string(templates));
    }
  }
  std::printf("level check: %zu files (%d plain, %d endless), %lld templates: %d problem%s\n", files.size(), plain,
              endless, templates, problems, problems == 1 ? "" : "s");
  return problems ? 1 : 0;
}

// Sorts the level names into plain and endless, lets a `LevelSearch` component do the matching,
// and prints its results per layer number. Finding no level for a number is not an error.
int Search(const ToolOptions& o) {
  if (o.positional.size() != 1) return Usage("search takes one list of layer numbers, e.g. 3,12");
  bool folderFound = false;
  std::vector<LevelFileEntry> files = ListLevelFiles(folderFound);
  if (!folderFound) {
    std::fprintf(stderr, "zorbly level search: no Levels folder under %s\n", Resources::Root().c_str());
    return 1;
  }
  // A bare scene object to hold the search component.
  Scene scene("level-search");
  GameObject* g = scene.CreateGameObject("LevelSearch");
  LevelSearch* search = g->AddComponent<LevelSearch>();
  search->layersToSearch = o.positional[0];
  for (const LevelFileEntry& e : files) {
    // The status is not tested here, so a file that failed to read is still passed on by name.
    RawLevel r = ReadLevelFileExactly(e);
    (r.endless ? search->endlessFiles : search->levelFiles).push_back(e.name);
  }
  ErrorLines errors;
  search->SearchInFiles();
  bool badToken = false;
  for (const LayerFound& f : search->outFiles) {
    std::printf("%s:\n", f.layerId.c_str());
    for (const std::string& l : f.levels) std::printf("  plain %s\n", l.c_str());
    for (const std::string& l : f.endless) std::printf("  endless %s\n", l.c_str());
    if (f.levels.empty() && f.endless.empty()) std::printf("  (none)\n");
  }
  for (const std::string& l : errors.lines) {
    // Recognises a bad number by the start of the logged message, so this text must stay in step
    // with the one `LevelSearch` logs. Only this error changes the exit code, to 2; others are
    // just printed.
    if (l.rfind("Not a layer number", 0) == 0) badToken = true;
    std::fprintf(stderr, "%s\n", l.c_str());
  }
  return badToken ? 2 : 0;
}

// Horizontal extent in world units. Sprites can only widen it, so a picture covers at least -5 to
// 5.
struct PreviewBounds {
  float minX = -5, maxX = 5;
};

// Reads the level, builds its layers in a fresh engine scene, sizes the picture from what was
// placed, then renders one frame with layer labels and saves it.
int Preview(const ToolOptions& o) {
  if (o.positional.size() != 1) return Usage("preview takes one level name");
  if (o.out.empty()) return Usage("preview needs --out FILE.png");
  if (o.out.size() < 4 || o.out.compare(o.out.size() - 4, 4, ".png") != 0)
    return Usage("--out: the file name must end in .png, got '" + o.out + "'");
  if (!(o.scale >= 2 && o.scale <= 400)) return Usage("--scale must be between 2 and 400 pixels per unit");
  const std::string& level = o.positional[0];

  GameObject* prefab = TemplateListPrefab();
  if (!prefab) return 1;
  // An endless level's opening is drawn when the file is read: the same seed, the same opening.
  uint64_t seed = o.seed ? *o.seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  // Has to come before the level is read, because reading consumes the random draws. The seed is
  // printed at the end, so a picture made without `--seed` can be repeated.
  Random::Seed(seed);
  std::shared_ptr<LevelData> data;
  {
    ErrorLines errors;
    data = LevelLoader::GetLevelDataFromString(level);
    // Any error line counts as failure, even when data came back, so a partly read level is not
    // drawn.
    if (!data || !errors.lines.empty()) {
      std::fprintf(stderr, "zorbly level preview: cannot read level '%s'\n", level.c_str());
      for (const std::string& l : errors.lines) std::fprintf(stderr, "  %s\n", l.c_str());
      return 1;
    }
  }

  Engine& engine = Engine::Instance();
  // `prefab` was fetched before this reset and is instantiated after it, so `Reset` must leave the
  // prefab cache alone; `RunLevelTool` clears that separately.
  engine.Reset();
  auto owned = std::make_unique<Scene>("level-preview");
  Scene* scene = owned.get();
  // The engine owns the scene from here. `scene` was taken beforehand because `owned` is empty
  // after the move, and it is valid only until the next `engine.Reset()`.
  engine.SetScene(std::move(owned));
  GameObject* loaderObj = scene->Instantiate(*prefab);
  LevelLoader* loader = loaderObj->GetComponent<LevelLoader>();
  LevelLoaderPreview* preview = scene->CreateGameObject("Preview")->AddComponent<LevelLoaderPreview>();
  preview->levelLoader = loader;
  int placed = preview->LoadLevel(*data, !o.bottomToTop);
  // Runs the pending start calls before the sprites are measured, as no frame has been run to do
  // it.
  scene->RunPendingStarts();

  // The picture spans the whole course (0 to the far edge) and every sprite of the layers.
  const float courseEnd = loader->bottomPosition;
  // The course may run up or down from 0: an end at -120 gives `lo` -120 and `hi` 0.
  float lo = std::min(0.f, courseEnd), hi = std::max(0.f, courseEnd);
  PreviewBounds b;
  for (const Ref<LayerPrefab>& l : loader->instantiatedObjects) {
    if (!l) continue;
    for (SpriteRenderer* r : l->gameObject->GetComponentsInChildren<SpriteRenderer>()) {
      Vector2 mn, mx;
      r->GetBounds(mn, mx);
      // Skips sprites without width; written this way, it skips NaN bounds as well.
      if (!(mx.x > mn.x)) continue;
      // Clamped at 50 units to each side, so one very wide backdrop cannot stretch the picture: a
      // left edge at -300 counts as -50.
      b.minX = std::min(b.minX, std::max(mn.x, -50.f));
      b.maxX = std::max(b.maxX, std::min(mx.x, 50.f));
    }
  }
  // The camera sits at x 0, so the wider side sets both halves: bounds of -5 to 8 give 8.5, a
  // picture 17 units wide.
  const float halfWidth = std::max(std::fabs(b.minX), std::fabs(b.maxX)) + 0.5f;
  const float margin = 1;  // world units above and below the course
  float length = (hi - lo) + 2 * margin;
  float ppu = o.scale;
  // One scale serves both axes, which keeps the proportions. At 40 pixels per unit a length of 600
  // would need 24000 pixels, so the scale drops to about 26.7; the width test can only lower it
  // further.
  if (length * ppu > kMaxImageSide) ppu = kMaxImageSide / length;
  if (2 * halfWidth * ppu > kMaxImageSide) ppu = std::min(ppu, kMaxImageSide / (2 * halfWidth));
  const int width = std::max(16, static_cast<int>(std::ceil(2 * halfWidth * ppu)));
  const int height = std::max(16, static_cast<int>(std::ceil(length * ppu)));

  GameObject* camObj = scene->CreateGameObject("PreviewCamera");
  camObj->tag = "MainCamera";
  camObj->transform->SetPosition(Vector3(0, (lo + hi) * 0.5f, -10));
  Camera* cam = camObj->AddComponent<Camera>();
  // Half the picture's height in world units. It is taken from the rounded pixel height, not from
  // `length`, so that one unit still covers `ppu` pixels.
  cam->orthographicSize = static_cast<float>(height) / (2 * ppu);
  cam->aspectOverride = static_cast<float>(width) / static_cast<float>(height);
  cam->backgroundColor = Color(0.93f, 0.94f, 0.96f, 1);

  if (!Display::OpenHeadless(width, height)) {
    std::fprintf(stderr, "zorbly level preview: cannot open an offscreen surface of %dx%d\n", width, height);
    engine.Reset();
    return 1;
  }
  // Layer edges and numbers over the course, so the picture can be read against the file.
  struct Mark {
    float edge, centre;  // world y of the layer's near edge and centre
    std::string label;
  };
  std::vector<Mark> marks;
  {
    size_t k = 0;
    for (int number : data->layers) {
      // Numbers without a template are passed over without advancing `k`. That keeps numbers and
      // objects paired as long as `LoadLevel` places nothing for them either.
      if (number < 1 || number > static_cast<long long>(loader->Layers.size())) continue;
      if (k >= loader->instantiatedObjects.size()) break;
      // `k` advances before the null test, so a missing object still uses up its place. It is also
      // the label's number, which therefore starts at #1.
      const Ref<LayerPrefab>& l = loader->instantiatedObjects[k++];
      if (!l) continue;
      float c = l->transform()->position().y;
      // Half a layer back towards the start of the course: centre -15, size 10 and direction -1
      // give an edge at -10.
      float edge = c - loader->directionSetter * l->LayerSize * 0.5f;
      marks.push_back({edge, c, "#" + std::to_string(k) + "  layer " + std::to_string(number)});
    }
  }
  // The callback captures locals by reference and runs inside `RenderFrame`, so it must be removed
  // before this function returns.
  int pass = Renderer::AddOverlayPass(0, [&] {
    for (const Mark& m : marks) {
      Vector3 s = cam->WorldToScreenPoint(Vector3(0, m.edge, 0));
      Vector3 centre = cam->WorldToScreenPoint(Vector3(0, m.centre, 0));
      Renderer::DrawSolidRect(Rect(0, s.y - 1, static_cast<float>(width), 2), Color(0.2f, 0.3f, 0.6f, 0.5f));
      // On the layer's own side of its edge line: below it on a downward course, above it on
      // an upward one (screen y is up).
      Vector2 size = Renderer::MeasureText(m.label, 14, true);
      // The box is 18 pixels high, so both cases leave a gap of 3 pixels to the edge: below it,
      // the box spans `s.y - 21` to `s.y - 3`.
      float y = centre.y < s.y ? s.y - 21 : s.y + 3;
      Rect box(2, y, std::min(size.x + 6, static_cast<float>(width) - 4), 18);
      Renderer::DrawSolidRect(box, Color(1, 1, 1, 0.8f));  // readable over walls and sprites
      Renderer::DrawText(m.label, 14, true, Rect(box.x + 3, box.y, box.width, box.height), TextAnchor::MiddleLeft,
                         Color(0.15f, 0.2f, 0.45f, 1));
    }
  });
  Display::RenderFrame();
  // Saved while the surface is still open. The result is tested only after the cleanup, so both
  // outcomes release everything.
  bool saved = Display::SaveScreenshot(o.out);
  Renderer::RemoveOverlayPass(pass);
  Display::Close();
  engine.Reset();
  if (!saved) {
    std::fprintf(stderr, "zorbly level preview: cannot write %s\n", o.out.c_str());
    return 1;
  }
  // The length leaves out the margins, and the scale is the one really used, which may be lower
  // than `--scale`.
  std::printf("level preview: %s, %d layers, %.2f units, %dx%d pixels (%.1f px per unit), seed %llu -> %s\n",
              level.c_str(), placed, static_cast<double>(hi - lo), width, height, static_cast<double>(ppu),
              static_cast<unsigned long long>(seed), o.out.c_str());
  return 0;
}

}  // namespace

// Unlike `ListLevelFiles`, this looks only at the top of Levels/ and only at .txt files. The names
// sort as text, so `10` comes before `2`. A missing folder gives an empty list.
std::vector<std::string> ShippedLevelNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(Resources::Root()) / "Levels", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".txt") continue;
    names.push_back(it->path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An empty result means failure with the message already printed, and the root is then left as it
// was.
std::string OpenLevelToolAssets(const std::string& tool, const std::string& explicitDir) {
  std::string assets = FindAssetsDir(explicitDir, ExeDir());
  if (assets.empty()) {
    std::fprintf(stderr, "zorbly level %s: %s\n", tool.c_str(),
                 explicitDir.empty() ? "assets folder not found (give --assets DIR)"
                                     : ("assets folder not found: " + explicitDir).c_str());
    return {};
  }
  Resources::SetRoot(assets);
  return assets;
}

int RunLevelTool(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "prove") {  // a tool with options of its own
    std::error_code ec;
    // The full path of the program rather than its folder, since prove starts it again for its
    // replays.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return RunLevelProve(std::vector<std::string>(args.begin() + 1, args.end()), ec ? std::string() : exe.string());
  }
  ToolOptions o;
  if (args.empty()) return Usage("expected preview, search or check");
  o.command = args[0];
  // Returns before the option loop below, so this runner and the next get their words unparsed.
  if (o.command == "idle-check") return RunLevelIdleCheck({args.begin() + 1, args.end()});
  if (o.command == "difficulty") return RunLevelDifficulty({args.begin() + 1, args.end()});
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word as the option's value and advances `i`, so the loop does not read it
    // again. A missing or empty word fails. A leading dash is accepted, so `--seed -3` gets as far
    // as the number parser.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    if (a == "--assets") {
      if (!value(o.assetsDir)) return Usage("--assets needs a folder");
    } else if (a == "--out") {
      if (!value(o.out)) return Usage("--out needs a file name");
    } else if (a == "--bottom-to-top") {
      o.bottomToTop = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--seed") {
      std::string v;
      uint64_t seed = 0;
      if (!value(v)) return Usage("--seed needs a number");
      if (!ParseUint64(v, seed)) return Usage("--seed: expected a non-negative integer, got '" + v + "'");
      o.seed = seed;
    } else if (a == "--scale") {
      std::string v;
      if (!value(v)) return Usage("--scale needs a number of pixels per unit");
      char* end = nullptr;
      o.scale = std::strtof(v.c_str(), &end);
      // `*end` catches trailing text as in `40px`, and `isfinite` catches `inf` and `nan`, which
      // `strtof` accepts. The range is tested in `Preview`.
      if (!end || *end || !std::isfinite(o.scale)) return Usage("--scale: not a number: '" + v + "'");
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      return Usage("unknown option '" + a + "'");
    } else {
      // A dash followed by a digit also lands here, so a search list may begin with a negative
      // number.
      o.positional.push_back(a);
    }
  }
  if (o.command != "preview" && o.command != "search" && o.command != "check")
    return Usage("unknown tool '" + o.command + "'");
  if (o.command == "check" && !o.positional.empty()) return Usage("check takes no arguments");

  std::string assets = OpenLevelToolAssets(o.command, o.assetsDir);
  if (assets.empty()) return 1;
  Log::ForceEnabled(o.log);
  Log::SetEnabled(o.log);
  int rc = 0;
  if (o.command == "check") rc = Check(o);
  else if (o.command == "search") rc = Search(o);
  else rc = Preview(o);
  // Empties the engine before the cache, so scene objects go before the prefabs they were made
  // from. Prefab pointers must not be used after this.
  Engine::Instance().Reset();
  ClearPrefabCache();
  return rc;
}

}  // namespace zorbly
