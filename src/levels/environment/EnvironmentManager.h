#pragma once
// The endless backdrop behind and beside the course: side walls, parallax foreground walls and
// background tiles (or a single picture), a tint, a gradient and a vignette, built from the
// environment skin of the selected character. A fixed set of tiles is recycled as the camera
// moves, so the backdrop never ends.
#include <memory>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class Camera;
class EnvironmentSkin;
class GameObject;
class InGameEnvironmentBase;
class MoovingBg;
class PercentageMovement;
class Sprite;
class SpriteRenderer;
struct PlayerSkin;

// Whether the ball is dead (the backdrop freezes meanwhile): PlayerManager::isPlayerDead unless
// another query is set (tests); null restores the player manager's flag.
using PlayerDeadQuery = bool (*)();
void SetPlayerDeadQuery(PlayerDeadQuery query);
bool EnvironmentPlayerDead();

class EnvironmentManager : public Component {
 public:
  EnvironmentManager() = default;
  EnvironmentManager(const EnvironmentManager& o);

  // ---- configured ----
  std::vector<Ref<InGameEnvironmentBase>> leftWalls, rightWalls;
  std::vector<Ref<PercentageMovement>> LeftForeGroundWalls, RightForeGroundWalls;
  std::vector<Ref<InGameEnvironmentBase>> BackgroundTiles;
  Ref<GameObject> wallsContainer, foregroundContainer, backgroundTilesContainer, gradientContainer;
  Ref<SpriteRenderer> BackgroundImage;
  Ref<GameObject> Vigniete;
  Ref<MoovingBg> moovingBg;
  std::vector<Ref<SpriteRenderer>> gradientSpriters;
  Ref<Camera> mainCam;

  float WallTopStartPosition = 8.3f;
  float ForegroundTopStartPosition = 9.5f;
  float wallsDist = 5.12f;
  float backgroundDist = 5;
  float ForegroundDist = 7;
  float DistanceBound = 20;
  std::vector<int> LeftRandomNumbers, RightRandomNumbers, BackgroundRandomNumbers;

  // ---- state ----
  int currentWallLeftIndex = 0, currentWallRightIndex = 0;
  int currentForegroundLeftIndex = 0, currentForegroundRightIndex = 0;
  int currentBackgroundIndex = 0;
  float leftXPosition = 0;
  int zPosition = 1;
  bool reseted = false;
  Ref<EnvironmentSkin> currentSkin;

  void OnChangeSkin(const PlayerSkin& skin);
  void Init();
  void ResetPosition();
  void OnPlay();

  Color MoovingBgColor() const;
  void SetMoovingBgColor(Color c);

  void CheckWalls();
  void CheckForeGround();
  void CheckBackground();
  std::shared_ptr<Sprite> GetNextWallSprite(bool left, int index) const;
  std::shared_ptr<Sprite> GetNextForeGroundSprite(bool left, int index) const;
  std::shared_ptr<Sprite> GetNextBackgroundSprite(int index) const;

  // Position in a table of length n read for a counter: |index rem n| with the remainder that
  // keeps the dividend's sign, so negative counters mirror positive ones. -1 when n <= 0.
  static int TablePosition(int index, int n);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Transform* cameraTransform() const;
  bool subscribed_ = false;
  // The skin's background picture stands in for the tiles: they are built and recycled but
  // stay hidden.
  bool pictureReplacesTiles_ = false;
};

}  // namespace zorbly
