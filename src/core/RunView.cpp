/*
 * Answers questions about the run by looking up the game manager or page manager singleton on each
 * call and following its references with null checks. RunView has no state, so an answer reflects
 * the managers at that moment, and the pointers it returns are borrowed, not owned. The free
 * functions at the end go through the same singletons to change things: the death layer, the
 * profile's double-tap flag, the hint and the flash.
 */
#include "core/RunView.h"

#include "core/GameManager.h"
#include "core/PlayerSkin.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoader.h"
#include "menus/UIManager.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"

namespace zorbly {

namespace {
GameManager* Game() { return GameManager::Instance(); }
}  // namespace

bool RunView::HasGame() const { return Game() != nullptr; }

const LevelInfo* RunView::CurrentLevel() const {
  GameManager* gm = Game();
  return gm ? gm->currentLevel.get() : nullptr;
}

bool RunView::CurrentGameplayIs(PlayerType type) const {
  const LevelInfo* level = CurrentLevel();
  // False for every type when there is no level, so a false answer does not prove that another
  // type is being played.
  return level && level->currentGameplay == type;
}

LayerPrefab* RunView::DeathLayer() const {
  GameManager* gm = Game();
  return gm ? gm->deathLayer.get() : nullptr;
}

LayerPrefab* RunView::NextLayerByThePlayer() const {
  GameManager* gm = Game();
  LevelLoader* loader = gm ? gm->levelLoader.get() : nullptr;
  return loader ? loader->GetNextLayerByThePlayer() : nullptr;
}

int RunView::ActualScore() const {
  GameManager* gm = Game();
  return gm ? gm->ActualScore() : 0;
}

bool RunView::PlayerDead() const { return PlayerManager::isPlayerDead; }

PlayerManager* RunView::Player() const {
  GameManager* gm = Game();
  // Only the game manager's reference counts here; a caller that also accepts
  // PlayerManager::Instance() must ask for it itself, as BasketScript does.
  return gm ? gm->playerManager.get() : nullptr;
}

EnvironmentManager* RunView::Environment() const {
  GameManager* gm = Game();
  return gm ? gm->environment.get() : nullptr;
}

const UserData* RunView::Profile() const {
  GameManager* gm = Game();
  return gm ? gm->userData.get() : nullptr;
}

bool RunView::CanVibrate() const {
  GameManager* gm = Game();
  return gm && gm->CanVibrate();
}

bool RunView::UseSwishAnim() const {
  GameManager* gm = Game();
  return gm && gm->UseSwishAnim();
}

const PlayerSkin& RunView::ModePlayerSkin() const {
  // Static because the function returns a reference: the fallback skin has to outlive the call.
  static const PlayerSkin empty;
  GameManager* gm = Game();
  return gm ? gm->GetCurrentModePlayerSkin() : empty;
}

bool RunView::SoundStoppedByUser() const {
  GameManager* gm = Game();
  const AudioManager* a = gm ? gm->audioManager.get() : nullptr;
  return a && a->isSoundStopedByUser;
}

bool RunView::OnMainPage() const {
  UIManager* ui = UIManager::Instance();
  return ui && ui->currentPageIndex == static_cast<int>(MenuPages::MainPage);
}

void RecordDeathLayer(LayerPrefab* layer) {
  if (GameManager* gm = Game()) gm->deathLayer = layer;
}

void ClearFirstTimeInDoubleTap() {
  GameManager* gm = Game();
  // The flag is tested first, so the setter runs only while it is still true.
  if (gm && gm->userData && gm->userData->fisrtTimeInDoubleTap) gm->userData->SetFisrtTimeInDoubleTap(false);
}

void ShowDoubleTapHint() {
  if (UIManager* ui = UIManager::Instance()) ui->DisplayHint();
}

void FlashOnSwish() {
  GameManager* gm = Game();
  UIManager* ui = UIManager::Instance();
  if (!gm || !ui) return;
  // Without a profile the lookup still runs, with cohort id -1, so GetCohortModeById must cope
  // with that id.
  int id = gm->userData ? gm->userData->cohortId : -1;
  if (gm->GetCohortModeById(id).useFlashOnSwish) ui->Flash();
}

}  // namespace zorbly
