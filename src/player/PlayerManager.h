#pragma once
// Owns the ball: one controller per player type and one visual per visual kind, created once
// and pooled; places the ball for a run, re-places it at the checkpoint after a continue,
// applies the selected character skin and holds the character list.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "core/LevelInfo.h"
#include "core/PlayerSkin.h"
#include "player/BasePlayer.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class CameraFollow2D;
class PerlinShake;

class PlayerManager : public Component {
 public:
  // ---- configured ----
  std::vector<Ref<BasePlayer>> playerTypes;          // index = PlayerType value
  std::vector<Ref<BaseVisualPlayer>> playerVisuals;  // index = PlayerVisuals value
  std::vector<PlayerSkin> playerSkins;               // index = character index
  // When the scene lists no skins, they come from this config asset (a JSON list of skins).
  std::string skinsConfig = "config/characters";
  Vector3 startPositon;
  Vector3 flappyStartPos;
  Vector3 checkpointOffset{0, 4, 0};
  Vector3 reverseStartPosition{0, -4, 0};
  Vector3 reverseCheckpointOffset{0, -4, 0};
  Vector3 cameraStartPosition;
  Ref<GameObject> poolContainer;
  Ref<PerlinShake> cameraShake;
  PlayerSkins VipCharacterID = PlayerSkins::Ch2;

  // ---- state ----
  PlayerType currentPlayerType = PlayerType::Default01;
  PlayerVisuals currentVisual = PlayerVisuals::OneBall;
  int currentSkin = 0;
  Ref<BasePlayer> currentPlayer;
  Ref<BaseVisualPlayer> currentPlayerVisual;
  Ref<CameraFollow2D> cameraFollow;  // none configured: the main camera's, found on the first frame
  std::map<PlayerType, Ref<BasePlayer>> playersPool;
  std::map<PlayerVisuals, Ref<BaseVisualPlayer>> visualsPool;
  bool firstTimeStarted = true;
  Vector3 currentStartPosition;
  Vector3 currentCheckpointOffset;
  World previousWorld = World::None;
  bool tutorialMode = false;
  // Points of the basket being passed: 2 after a perfect (swish) pass, 1 otherwise; set by
  // OnPlayerPerfect just before the basket sends them. Not GameManager::CoinMultiplier,
  // the profile's factor that those points are multiplied by.
  int coinMultiplier = 1;
  // The ball is dead or not yet playing; controllers ignore taps while it is set.
  static inline bool isPlayerDead = true;

  // The manager of the running scene (the last one awake), or null.
  static PlayerManager* Instance() { return instance; }

  // ---- operations ----
  void OnStartGame(const LevelInfoPtr& level, bool main);
  void AttachVisualFromMainPage(const LevelInfoPtr& level);
  void ResetPlayerFromCheckpoint();
  void ExitIdleState();
  void EnterTutorialMode();
  void ExitTutorialMode();
  // The skin at that index; an index outside the list gives an empty skin (logged).
  const PlayerSkin& GetPlayerSkin(int index) const;
  std::vector<int> GetLockedCharacters() const;
  int GetVipCharacter() const;
  int GetCurrentTries() const;
  // The character chosen on the character page: worn from the next run on, and at once by
  // the ball waiting on the main page. An index outside the list is refused (logged, false).
  bool SetCurrentSkin(int index);
  // The selected skin, or an empty one when the index is outside the list.
  const PlayerSkin& CurrentSkin() const { return GetPlayerSkin(currentSkin); }

  void SetPlayerType(PlayerType type);
  void SetVisual(PlayerVisuals kind);
  void AttachVisualToPlayer();
  void DetachVisualFromPlayer();
  void ResetPlayer();
  void AttachCameraToPlayer();
  void DetachCameraFromPlayer();
  void ReverseWorld(World world, PlayerType type);

  // ---- event handlers ----
  void OnPlayerDeath();
  void OnFinishLevel();
  void OnPlayerPerfect(bool perfect);
  void OnStartGameEvent(const LevelInfoPtr& level, bool main) { OnStartGame(level, main); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void LoadSkinsConfig();
  void RewriteSkinsFromCohort();
  void ApplyCameraBackground();
  void MoveCamera(Vector3 position);
  void ChangeVisualSkin();

  static inline PlayerManager* instance = nullptr;
  // The automation dump entry of this manager; a copy (the prefab's instance) has none yet.
  struct DumpId {
    int id = 0;
    DumpId() = default;
    DumpId(const DumpId&) {}
    DumpId& operator=(const DumpId&) { return *this; }
  } dump_;
};

// The player type of the run in progress: the game manager's current descriptor, else (the
// level test scene) the test driver's; Default01 when neither has one.
PlayerType CurrentRunGameplay();

}  // namespace zorbly
