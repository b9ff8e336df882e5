#pragma once
// The few player-manager and controller calls that the run flow and the pages make, in one
// place. Each is a no-op (or a neutral answer) when the scene has no player manager, so pages
// and the run flow also work in small scenes.
#include <string>

#include "core/GameEnums.h"
#include "core/LevelInfo.h"

namespace zorbly {

class GameManager;
class PlayerManager;

namespace player_link {

// Keeps the announced player manager on the game manager (onPlayerCreated).
void Keep(GameManager* gm, PlayerManager* pm);
// The game manager's player manager, or null.
PlayerManager* Current();
// Name of the current character's skin; empty when unknown.
std::string CurrentSkinName();
PlayerType CurrentPlayerType();
int GetCurrentTries();
void ResetPlayerFromCheckpoint();
void ExitIdleState();
void AttachVisualFromMainPage(const LevelInfoPtr& level);
void EnterTutorialMode();
void ExitTutorialMode();
// The no-more-time / no-more-taps notices ask the budget controller (timed or limited) whether
// it still lets the ball jump, which starts its die counter when it does not; without such a
// controller the notice's own event is the answer (false).
bool CurrentControllerCanJump();
// Whether the default controller's last tap may score (the three-point mode).
bool CurrentControllerCanScore();
// The timed controller's full budget; 0 when unknown.
float CurrentMaxTime();
// The side the wall-to-wall controller pushes to (+1 right, -1 left); 0 without one.
int WallToWallSide();

}  // namespace player_link
}  // namespace zorbly
