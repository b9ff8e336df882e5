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

// Whether the ball is dead (the backdrop freezes meanwhile): the run view's PlayerDead() unless
// another query is set (tests); null restores the run view's answer.
using PlayerDeadQuery = bool (*)();
void SetPlayerDeadQuery(PlayerDeadQuery query);
bool EnvironmentPlayerDead();

class EnvironmentManager : public Component {
 public:
  EnvironmentManager() = default;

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
  // The view (world units) the camera-space pieces (vignette edges) are laid out for in scene
  // data: a phone of 750 x 1334 pixels at 79.8 pixels a unit.
  Vector2 designViewSize{9.4f, 16.72f};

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

  // Lays the backdrop out for the camera's current view, so it covers any screen shape: side
  // walls and foreground at the view's edges, background tiles repeated across its width, the
  // gradient and the picture grown over it, the vignette's edges on its edges. Done on creation
  // and whenever the view's size changes (a new screen size).
  void FitToView();
  Vector2 fittedViewSize() const { return fittedView_; }

  // Position in a table of length n read for a counter: |index rem n| with the remainder that
  // keeps the dividend's sign, so negative counters mirror positive ones. -1 when n <= 0.
  static int TablePosition(int index, int n);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  Transform* cameraTransform() const;
  // Background tile: its sprite repeated over the view's width (an odd count, so the middle copy
  // stays where the single tile was); a single copy when one is wide enough.
  void CoverWidth(InGameEnvironmentBase* tile) const;
  Vector2 fittedView_{0, 0};
  // Scene-data places of the vignette's edges and the picture's scale, read on the first fit.
  std::vector<std::pair<Ref<Transform>, Vector3>> vignetteEdges_;
  Vector3 pictureScale_{1, 1, 1};
  bool laidOut_ = false;
  bool subscribed_ = false;
  // The skin's background picture stands in for the tiles: they are built and recycled but
  // stay hidden.
  bool pictureReplacesTiles_ = false;
};

}  // namespace zorbly
