#pragma once
// Reads a level file, places the first layers of the course and, every frame, creates the next
// layer ahead of the followed ball and destroys one it has left behind.
#include <memory>
#include <string>
#include <vector>

#include "levels/LayerPrefab.h"
#include "levels/LevelData.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class EnvironmentSkin;
struct PlayerSkin;

class LevelLoader : public Component {
 public:
  LevelLoader() = default;

  // ---- configured ----
  std::vector<Ref<LayerPrefab>> Layers;  // index = layer number - 1
  int distanceFromCharacterBottom = 10;
  int distanceFromCharacterTop = 10;
  float directionSetter = 1;             // +1 grows up (positive y), -1 grows down
  int StaringLayersNr = 3;
  int layerCount = 0;                    // next entry of the level to request
  bool deleteBehindPlayer = true;
  Ref<Transform> target;
  Ref<EnvironmentSkin> currentSkin;
  Ref<Transform> parent;                 // the loader's own transform once awake
  // Played instead when a level loaded by name gives no course (a missing or damaged file, or
  // one whose first entries place nothing). Empty: none, and the game stops (exit code 1)
  // rather than run on an empty course; the same when the fallback gives no course either.
  std::string fallbackLevel;

  // ---- state ----
  std::shared_ptr<LevelData> currentLevel;
  float bottomPosition = 0;              // world y where the next layer attaches
  std::vector<Ref<LayerPrefab>> instantiatedObjects;  // live layers, oldest first

  // Reads "Levels/" + level and loads it; `_parent` null means the loader's own transform.
  // A level that places no layer is reported on standard error whatever the log switch says,
  // then `fallbackLevel` is loaded, or the game stops. True when the asked level placed a layer.
  bool LoadLevel(const std::string& level, bool topToBottom, int fromLevel, bool _deleteBehindPlayer,
                 Transform* _parent = nullptr);
  // Loads a parsed level; true when it placed at least one layer (no fallback here).
  bool LoadLevel(std::shared_ptr<LevelData> level, bool topToBottom, int fromLevel, bool _deleteBehindPlayer);
  // Reads and loads a level by name without the fallback; on false `why` says what was wrong
  // (the reader's or the loader's first message).
  bool TryLoadLevel(const std::string& level, bool topToBottom, int fromLevel, bool _deleteBehindPlayer,
                    std::string& why);
  static std::shared_ptr<LevelData> GetLevelDataFromString(const std::string& level);
  // Places one copy of template `nextIndex` at the far edge of the course.
  void CreateLayer(int nextIndex);
  // Destroys every layer (this loader's and every active object tagged "layer").
  void Clear();
  void ChangeDirection(bool bottom);
  // The layer the ball is in, for the death record and the checkpoint; null when none.
  LayerPrefab* GetNextLayerByThePlayer() const;
  // One streaming step: at most one layer destroyed and one created.
  void CheckLayersToInstantiate();
  // Live layers of the course (what dumps report as "layers").
  int LiveLayerCount() const;

  void OnChangeCharacter(Transform* _object);
  void OnChangeSkin(const PlayerSkin& _skin);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PruneDeadLayers();
  bool subscribed_ = false;
  int dumpProvider_ = 0;
};

}  // namespace zorbly
