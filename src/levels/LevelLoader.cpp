/*
 * Streams a course as a stack of layer copies along y. Loading parses a level, resets the
 * counters, clears old layers and places the first few; each frame then compares the followed ball
 * with the far edge and may drop the oldest layer and add one. Three values must stay in step:
 * layerCount picks the entry, bottomPosition marks where the next copy attaches, and the sign of
 * directionSetter says which way the stack grows.
 */
#include "levels/LevelLoader.h"

#include <algorithm>
#include <cmath>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "levels/LevelFile.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Automation.h"

namespace zorbly {

void LevelLoader::Awake() {
  if (!parent) parent = transform();
  // The flag keeps a second Awake from adding the handlers twice, and lets OnDestroy skip handlers
  // that were never added.
  if (!subscribed_) {
    EventManager::Instance().onChangeCharacter.Add(this, &LevelLoader::OnChangeCharacter);
    EventManager::Instance().onChangeSkin.Add(this, &LevelLoader::OnChangeSkin);
    subscribed_ = true;
  }
  if (!dumpProvider_) {
    // Summed over the loaders of the scene; a scene without one reports no "layers".
    dumpProvider_ = Automation::AddDumpProvider([this](Json& out) {
      const Json* before = Member(out, "layers");
      out["layers"] = (before ? AsInt(*before) : 0) + LiveLayerCount();
    });
  }
}

void LevelLoader::OnDestroy() {
  // The provider captures this, so it has to go before the loader does; it has its own guard and
  // must not depend on the early return below.
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
  if (!subscribed_) return;
  EventManager::Instance().onChangeCharacter.Remove(this, &LevelLoader::OnChangeCharacter);
  EventManager::Instance().onChangeSkin.Remove(this, &LevelLoader::OnChangeSkin);
  subscribed_ = false;
}

void LevelLoader::Update() { CheckLayersToInstantiate(); }

void LevelLoader::OnChangeCharacter(Transform* _object) { target = _object; }

// Only layers created from now on wear the new skin.
void LevelLoader::OnChangeSkin(const PlayerSkin& _skin) { currentSkin = _skin.environment; }

std::shared_ptr<LevelData> LevelLoader::GetLevelDataFromString(const std::string& level) {
  // The qualifier is required: the member hides the free function of the same name, and an
  // unqualified call would recurse into this method.
  return ::zorbly::GetLevelDataFromString(level);
}

namespace {

// The first error line the reader or the loader logs while it lives: why a level gave no course.
class FirstError {
 public:
  FirstError()
      : id_(Log::AddSink([this](bool isError, std::string_view line) {
          if (isError && line_.empty()) line_ = std::string(line);
        })) {}
  ~FirstError() { Log::RemoveSink(id_); }
  FirstError(const FirstError&) = delete;
  FirstError& operator=(const FirstError&) = delete;
  const std::string& line() const { return line_; }

 private:
  std::string line_;
  int id_;
};

}  // namespace

bool LevelLoader::TryLoadLevel(const std::string& level, bool topToBottom, int fromLevel, bool _deleteBehindPlayer,
                               std::string& why) {
  // Must exist before the reader runs in the next statement, or a parse error would be missed and
  // the reason given below would be vaguer.
  FirstError first;
  bool placed = LoadLevel(GetLevelDataFromString(level), topToBottom, fromLevel, _deleteBehindPlayer);
  if (placed) return true;
  if (!IsSafeLevelName(level)) why = "the name would leave the Levels folder";
  else if (!first.line().empty()) why = first.line();
  else if (currentLevel && currentLevel->layers.empty() && (!currentLevel->endlesLayers || currentLevel->endlesLayers->empty()))
    why = "it holds no layer numbers";
  else
    why = "its first entries place no layer: 0 ends a course, and the templates are numbered 1 to " +
          std::to_string(Layers.size());
  return false;
}

bool LevelLoader::LoadLevel(const std::string& level, bool topToBottom, int fromLevel, bool _deleteBehindPlayer,
                            Transform* _parent) {
  parent = _parent ? _parent : transform();
  std::string why;
  if (TryLoadLevel(level, topToBottom, fromLevel, _deleteBehindPlayer, why)) return true;
  // An empty course would leave the ball falling for ever; a damaged or missing file is said
  // on standard error, not only under --log.
  std::string message = "level \"" + level + "\" gives no course (" + why + ")";
  if (!fallbackLevel.empty() && fallbackLevel != level) {
    Log::Alert(message + "; playing level \"" + fallbackLevel + "\" instead");
    std::string fallbackWhy;
    // The fallback starts at entry 0 whatever fromLevel was, and the result is still false: a
    // course is laid out, but not the one asked for.
    if (TryLoadLevel(fallbackLevel, topToBottom, 0, _deleteBehindPlayer, fallbackWhy)) return false;
    message = "the fallback level \"" + fallbackLevel + "\" gives no course either (" + fallbackWhy + ")";
  }
  Log::Alert(message + "; there is no course to play and the game stops");
  Engine::Instance().RequestQuit(1);
  return false;
}

bool LevelLoader::LoadLevel(std::shared_ptr<LevelData> level, bool topToBottom, int fromLevel,
                            bool _deleteBehindPlayer) {
  layerCount = fromLevel;
  deleteBehindPlayer = _deleteBehindPlayer;
  currentLevel = std::move(level);
  bottomPosition = 0;
  // This return comes before Clear, so layers of an earlier course stay in the scene, while the
  // null currentLevel keeps CheckLayersToInstantiate from adding to them.
  if (!currentLevel) {
    Log::Error("The current level is null");
    return false;
  }
  Clear();
  // A direction of 0 (or not a number) would stack every layer in one place and never let
  // the ball get past one, so the course would grow without end.
  if (!(std::fabs(directionSetter) > 0) || !std::isfinite(directionSetter)) directionSetter = 1;
  if ((topToBottom && directionSetter > 0) || (!topToBottom && directionSetter < 0)) directionSetter = -directionSetter;
  for (int i = 0; i < StaringLayersNr; ++i) {
    // A negative index leaves layerCount alone, so the same entry is asked for again. An index
    // that CreateLayer refuses still advances the count, so a bad number is skipped rather than
    // retried.
    int index = currentLevel->GetNextLevel(layerCount);
    if (index >= 0) {
      CreateLayer(index);
      ++layerCount;
    }
  }
  return !instantiatedObjects.empty();
}

void LevelLoader::CreateLayer(int nextIndex) {
  if (nextIndex < 0 || static_cast<size_t>(nextIndex) >= Layers.size()) {
    Log::Info("Returning, there is a wrong index" + std::to_string(nextIndex));
    return;
  }
  LayerPrefab* original = Layers[static_cast<size_t>(nextIndex)].get();
  Scene* scene = gameObject ? gameObject->scene() : nullptr;
  if (!original || !scene) {
    Log::Error("The layer template " + std::to_string(nextIndex + 1) + " is missing");
    return;
  }
  // A layer without extent would never move the far edge: the course would pile up in place.
  if (!(original->LayerSize > 0) || !std::isfinite(original->LayerSize)) {
    Log::Error("The layer template " + std::to_string(nextIndex + 1) + " has no size");
    return;
  }
  // Positions are centres, half a size from the edge. Growing down from edge 0 with a size of 10,
  // the centre is -5 and the edge moves to -10, so the next such layer is centred at -15.
  float centre = bottomPosition + directionSetter * original->LayerSize * 0.5f;
  GameObject* copy;
  {
    // Placed before it wakes, so the layer's own components see their real position.
    Scene::BuildScope building(*scene);
    copy = scene->Instantiate(*original->gameObject, parent.get(), false);
    copy->transform->SetPosition(Vector3(0, centre, 0));
    copy->transform->SetRotation(0);
  }
  scene->AwakeTree(copy);
  LayerPrefab* layer = copy->GetComponent<LayerPrefab>();
  layer->Init(currentSkin.get(), nextIndex);
  bottomPosition = centre + layer->LayerSize * 0.5f * directionSetter;
  instantiatedObjects.emplace_back(layer);
}

void LevelLoader::Clear() {
  if (Scene* scene = gameObject ? gameObject->scene() : nullptr) {
    for (GameObject* g : scene->FindGameObjectsWithTag("layer")) scene->Destroy(g);
    // Ours go too when switched off or retagged.
    for (const Ref<LayerPrefab>& l : instantiatedObjects)
      if (l) scene->Destroy(l->gameObject);
  }
  instantiatedObjects.clear();
}

void LevelLoader::ChangeDirection(bool bottom) {
  float magnitude = std::fabs(directionSetter);
  if (!(magnitude > 0) || !std::isfinite(magnitude)) magnitude = 1;
  directionSetter = bottom ? -magnitude : magnitude;
}

void LevelLoader::PruneDeadLayers() {
  // remove_if keeps the order of the survivors, which the streaming step needs because it takes
  // the front as the oldest layer. A layer already marked for destruction counts as dead even
  // while its object still exists.
  instantiatedObjects.erase(std::remove_if(instantiatedObjects.begin(), instantiatedObjects.end(),
                                           [](const Ref<LayerPrefab>& l) { return !l || l->gameObject->destroyRequested(); }),
                            instantiatedObjects.end());
}

void LevelLoader::CheckLayersToInstantiate() {
  // Layers destroyed by someone else must not be read as the course's oldest ones.
  PruneDeadLayers();
  if (!currentLevel || !target || instantiatedObjects.empty()) return;
  float y = target->position().y;
  // The negated less-than also stops on a NaN position. With the edge at -30 and a distance of 10,
  // a ball at -19 is 11 away and nothing happens; at -21 it is 9 away and the step goes on.
  if (!(std::fabs(y - bottomPosition) < static_cast<float>(distanceFromCharacterBottom))) return;
  if (deleteBehindPlayer && instantiatedObjects.size() >= 2) {
    float secondCentre = instantiatedObjects[1]->transform()->position().y;
    // The second layer decides when the first goes. Growing down with the second centre at -15 and
    // a distance of 10, a ball at -26 gives (-26 + 15) * -1 = 11, so the oldest layer is
    // destroyed.
    if ((y - secondCentre) * directionSetter > static_cast<float>(distanceFromCharacterTop)) {
      if (Scene* scene = gameObject->scene()) scene->Destroy(instantiatedObjects.front()->gameObject);
      instantiatedObjects.erase(instantiatedObjects.begin());
    }
  }
  int index = currentLevel->GetNextLevel(layerCount);
  if (index >= 0) {
    CreateLayer(index);
    ++layerCount;
  }
}

int LevelLoader::LiveLayerCount() const {
  int n = 0;
  // Repeats the test of PruneDeadLayers, because a layer can be marked for destruction after the
  // last streaming step while still in the list.
  for (const Ref<LayerPrefab>& l : instantiatedObjects)
    if (l && !l->gameObject->destroyRequested()) ++n;
  return n;
}

LayerPrefab* LevelLoader::GetNextLayerByThePlayer() const {
  if (!target) return nullptr;
  float y = target->position().y;
  // "Past the ball" is along the course's direction, so upward courses find their layer too.
  for (size_t i = 1; i < instantiatedObjects.size(); ++i) {
    const Ref<LayerPrefab>& l = instantiatedObjects[i];
    if (!l) continue;
    // Picks the layer before the first one centred ahead. Growing down with centres -5, -15 and
    // -25, a ball at -17 has passed -15 but not -25, so the layer at -15 is returned. Beyond the
    // last centre the result is null.
    if ((l->transform()->position().y - y) * directionSetter > 0) return instantiatedObjects[i - 1].get();
  }
  return nullptr;
}

static const bool kLevelLoaderRegistered = RegisterComponent<LevelLoader>("LevelLoader", [](FieldList<LevelLoader>& f) {
  f.Add("Layers", &LevelLoader::Layers);
  f.Add("distanceFromCharacterBottom", &LevelLoader::distanceFromCharacterBottom);
  f.Add("distanceFromCharacterTop", &LevelLoader::distanceFromCharacterTop);
  f.Add("directionSetter", &LevelLoader::directionSetter);
  f.Add("StaringLayersNr", &LevelLoader::StaringLayersNr);
  f.Add("layerCount", &LevelLoader::layerCount);
  f.Add("deleteBehindPlayer", &LevelLoader::deleteBehindPlayer);
  f.Add("target", &LevelLoader::target);
  f.Add("currentSkin", &LevelLoader::currentSkin);
  f.Add("parent", &LevelLoader::parent);
  f.Add("fallbackLevel", &LevelLoader::fallbackLevel);
});

}  // namespace zorbly
