/*
 * Rates courses by the obstacles their layers hold, without playing them, and prints a table row
 * for each course it can read. The assets are opened first, then each layer template in the loader
 * prefab's list is scored once, and courses look those scores up by template number. A plain
 * course is summed up to its end, an endless one averaged over the pool of its last slot. The exit
 * code is 2 for bad arguments, 1 when something cannot be read, else 0.
 */
#include "app/LevelDifficulty.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/App.h"
#include "app/LevelTools.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoader.h"
#include "levels/authoring/LevelReading.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "zorbly level difficulty: %s\n"
               "usage: zorbly level difficulty NAME...|--all [--assets DIR]\n",
               why.c_str());
  return 2;
}

// Moved by a clip or a body that is not static, on the object or above it within the layer.
bool Moves(const GameObject& g, const GameObject& root) {
  // The root is tested before the break, so a clip or moving body on the layer itself makes
  // everything in it count as moving.
  for (const Transform* t = g.transform; t; t = t->parent()) {
    if (t->gameObject->GetComponent<Animation>()) return true;
    if (Rigidbody2D* rb = t->gameObject->GetComponent<Rigidbody2D>(); rb && rb->bodyType != RigidbodyType2D::Static)
      return true;
    if (t->gameObject == &root) break;
  }
  return false;
}

// The tag must be on the object itself, and one collider that is not a trigger is enough.
bool SolidObstacle(const GameObject& g) {
  if (!g.CompareTag("obstacle")) return false;
  for (Collider2D* c : g.GetComponents<Collider2D>())
    if (!c->isTrigger()) return true;
  return false;
}

// `deadly` counts layers with at least one hazard point, `hazard` adds the points up.
struct Tally {
  int layers = 0, deadly = 0, hazard = 0;
};

}  // namespace

// Counts objects, not colliders: three standing obstacles and a moving one give 3 + 2 = 5.
int LayerHazardPoints(const GameObject& layerTemplate) {
  int points = 0;
  for (Transform* t : layerTemplate.GetComponentsInChildren<Transform>(true))
    if (SolidObstacle(*t->gameObject)) points += Moves(*t->gameObject, layerTemplate) ? 2 : 1;
  return points;
}

int RunLevelDifficulty(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  std::string assetsDir;
  bool all = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--assets") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("--assets needs a folder");
      assetsDir = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return Usage("unknown option '" + args[i] + "'");
    } else {
      names.push_back(args[i]);
    }
  }
  // Equal means both were given or neither was.
  if (all == !names.empty()) return Usage(all ? "give level names or --all, not both" : "give level names or --all");
  const std::string assets = OpenLevelToolAssets("difficulty", assetsDir);
  if (assets.empty()) return 1;
  Log::SetEnabled(false);
  GameObject* list = LoadPrefab("prefabs/world/LevelLoader");
  LevelLoader* loader = list ? list->GetComponent<LevelLoader>() : nullptr;
  if (!loader) {
    std::fprintf(stderr, "zorbly level difficulty: cannot read the layer template list prefabs/world/LevelLoader under %s\n",
                 assets.c_str());
    return 1;
  }
  std::vector<int> hazard;  // by template index
  // An empty entry still gets a 0, because skipping it would shift the number of every template
  // after it.
  for (const Ref<LayerPrefab>& l : loader->Layers) hazard.push_back(l ? LayerHazardPoints(*l->gameObject) : 0);
  // Courses number templates from 1, so number 1 reads hazard[0]; a number outside the list scores
  // 0.
  auto points = [&](int number) { return number >= 1 && number <= static_cast<int>(hazard.size()) ? hazard[static_cast<size_t>(number - 1)] : 0; };

  if (all) names = ShippedLevelNames();
  int problems = 0;
  std::printf("%-24s %-8s %6s %6s %6s %9s\n", "course", "kind", "layers", "deadly", "hazard", "per layer");
  for (const std::string& name : names) {
    RawLevel r = ReadRawLevel(name);
    if (r.status != RawLevel::Status::Ok) {
      std::fprintf(stderr, "zorbly level difficulty: cannot read level '%s'\n", name.c_str());
      // The other courses are still rated, but the exit code becomes 1.
      ++problems;
      continue;
    }
    if (!r.endless) {
      Tally t;
      for (int n : r.layers) {
        if (n <= 0) break;  // the course ends there
        // Left out of the layer count too, so it does not lower the average.
        if (n > static_cast<int>(hazard.size())) continue;
        ++t.layers;
        t.deadly += points(n) > 0;
        t.hazard += points(n);
      }
      std::printf("%-24s %-8s %6d %6d %6d %9.2f\n", name.c_str(), "plain", t.layers, t.deadly, t.hazard,
                  t.layers ? static_cast<double>(t.hazard) / t.layers : 0.0);
      continue;
    }
    // Endless: what a drawn layer of the pool holds on average (the opening is a few gentle slots).
    Tally pool;
    // A template listed twice in the pool weighs twice in the averages.
    if (!r.slots.empty())
      for (int n : r.slots.back().layers) {
        ++pool.layers;
        pool.deadly += points(n) > 0;
        pool.hazard += points(n);
      }
    // A pool scoring 0, 1, 2 and 2 prints 75% deadly and 1.25 per layer.
    std::printf("%-24s %-8s %6s %5.0f%% %6s %9.2f\n", name.c_str(), "endless", "-",
                pool.layers ? 100.0 * pool.deadly / pool.layers : 0.0, "-",
                pool.layers ? static_cast<double>(pool.hazard) / pool.layers : 0.0);
  }
  ClearPrefabCache();
  Engine::Instance().Reset();
  return problems ? 1 : 0;
}

}  // namespace zorbly
