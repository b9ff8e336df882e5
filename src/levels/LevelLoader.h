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
  // A copy owns none of the original's live layers.
  LevelLoader(const LevelLoader& o);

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

  // ---- state ----
  std::shared_ptr<LevelData> currentLevel;
  float bottomPosition = 0;              // world y where the next layer attaches
  std::vector<Ref<LayerPrefab>> instantiatedObjects;  // live layers, oldest first

  // Reads "Levels/" + level and loads it; `_parent` null means the loader's own transform.
  void LoadLevel(const std::string& level, bool topToBottom, int fromLevel, bool _deleteBehindPlayer,
                 Transform* _parent = nullptr);
  void LoadLevel(std::shared_ptr<LevelData> level, bool topToBottom, int fromLevel, bool _deleteBehindPlayer);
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

  void OnChangeCharacter(Transform* _object);
  void OnChangeSkin(const PlayerSkin& _skin);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PruneDeadLayers();
  bool subscribed_ = false;
};

}  // namespace zorbly
