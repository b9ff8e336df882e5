/*
 * Offers the run flow and the pages free functions over the player manager that the game manager
 * holds. Keep stores that reference and Current reads it back afresh on each call, so no pointer
 * is cached here. The other functions start from Current, then forward to the manager or question
 * its current controller, and fall back to a fixed or profile value when a link is missing.
 */
#include "core/PlayerLink.h"

#include "core/GameManager.h"
#include "player/BudgetPlayer.h"
#include "player/PlayerManager.h"
#include "player/TimePlayer.h"
#include "player/WallToWall.h"
#include "profile/UserData.h"

namespace zorbly::player_link {

void Keep(GameManager* gm, PlayerManager* pm) {
  if (gm) gm->playerManager = Ref<PlayerManager>(pm);
}

PlayerManager* Current() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->playerManager.get() : nullptr;
}

std::string CurrentSkinName() {
  PlayerManager* pm = Current();
  if (!pm) return {};
  int index = pm->currentSkin;
  // With three skins, 0 to 2 pass; -1 or 3 gives an empty name instead of reading outside the
  // list.
  if (index < 0 || index >= static_cast<int>(pm->playerSkins.size())) return {};
  return pm->playerSkins[static_cast<size_t>(index)].name;
}

PlayerType CurrentPlayerType() {
  if (PlayerManager* pm = Current()) return pm->currentPlayerType;
  // Without a player manager the profile's type answers, and Default01 when there is no profile
  // either.
  GameManager* gm = GameManager::Instance();
  return gm && gm->userData ? gm->userData->CurrentPlayerType() : PlayerType::Default01;
}

bool SetCurrentSkin(int index) {
  PlayerManager* pm = Current();
  // True also when there is no player manager, so success does not prove that a skin was set.
  return !pm || pm->SetCurrentSkin(index);
}

int GetCurrentTries() {
  if (PlayerManager* pm = Current()) return pm->GetCurrentTries();
  return 0;
}

void ResetPlayerFromCheckpoint() {
  if (PlayerManager* pm = Current()) pm->ResetPlayerFromCheckpoint();
}

void ExitIdleState() {
  if (PlayerManager* pm = Current()) pm->ExitIdleState();
}

void AttachVisualFromMainPage(const LevelInfoPtr& level) {
  if (PlayerManager* pm = Current(); pm && level) pm->AttachVisualFromMainPage(level);
}

void EnterTutorialMode() {
  if (PlayerManager* pm = Current()) pm->EnterTutorialMode();
}

void ExitTutorialMode() {
  if (PlayerManager* pm = Current()) pm->ExitTutorialMode();
}

bool CurrentControllerCanJump() {
  PlayerManager* pm = Current();
  BasePlayer* p = pm ? pm->currentPlayer.get() : nullptr;
  // The cast gives null both for a missing controller and for one of another type.
  auto* b = dynamic_cast<BudgetPlayer*>(p);
  return b && b->canJump();
}
bool CurrentControllerCanScore() {
  if (PlayerManager* pm = Current())
    if (BasePlayer* p = pm->currentPlayer.get()) return p->CanScore();
  return false;
}
int WallToWallSide() {
  PlayerManager* pm = Current();
  auto* w = pm ? dynamic_cast<WallToWall*>(pm->currentPlayer.get()) : nullptr;
  return w ? w->modifier : 0;
}

float CurrentMaxTime() {
  PlayerManager* pm = Current();
  auto* t = pm ? dynamic_cast<TimePlayer*>(pm->currentPlayer.get()) : nullptr;
  return t ? t->currentMaxTime : 0;
}

}  // namespace zorbly::player_link
