#pragma once
// The run as the player, the play field and the levels see it. Those folders sit below the
// game manager and the page manager and include this header instead of theirs: Run() gives a
// read-only view of what they read of the run, and the few requests below are the only writes
// they make into the hub (everything else they tell the game goes through the event bus).
//
// Without a game manager (the level test scene, unit fixtures) every question gets its "no
// game" answer — null, false, 0 or an empty skin — and the requests do nothing; without a
// page manager the same holds for the page questions and requests.
#include "core/GameEnums.h"
#include "core/LevelInfo.h"

namespace zorbly {

class EnvironmentManager;
class LayerPrefab;
class PlayerManager;
class UserData;
struct PlayerSkin;

class RunView {
 public:
  // Whether a game manager backs the view.
  bool HasGame() const;

  // ---- the run in progress ----
  // The descriptor of the current run; null between runs and without a game manager.
  const LevelInfo* CurrentLevel() const;
  // The current descriptor's gameplay is `type` (false without a current descriptor).
  bool CurrentGameplayIs(PlayerType type) const;
  // The obstacle layer the ball last died on (the checkpoint a continue restarts from).
  LayerPrefab* DeathLayer() const;
  // The live layer of the game's course the ball is in or next comes to; null without one.
  LayerPrefab* NextLayerByThePlayer() const;
  // The score of the run: the coins it collected over the profile's coin multiplier.
  int ActualScore() const;
  // The ball is dead or not yet launched: PlayerManager::isPlayerDead (answered without a
  // game manager too, since the flag belongs to the player).
  bool PlayerDead() const;

  // ---- the world parts and the profile the game manager holds ----
  PlayerManager* Player() const;
  EnvironmentManager* Environment() const;
  const UserData* Profile() const;

  // ---- settings ----
  bool CanVibrate() const;
  bool UseSwishAnim() const;
  // The design skin of the profile's cohort; an empty skin without a game manager.
  const PlayerSkin& ModePlayerSkin() const;
  // The player muted the sound (false without an audio manager).
  bool SoundStoppedByUser() const;

  // ---- pages ----
  // The main page is the current page.
  bool OnMainPage() const;
};

// The one view of the run; it holds nothing itself, so it is always there.
inline const RunView& Run() {
  static constexpr RunView view{};
  return view;
}

// ---- the narrow writes ----
// Records the layer the ball has just died on, before onPlayerDeathA names it.
void RecordDeathLayer(LayerPrefab* layer);
// The first double-tap zone of the profile has been met (stored once).
void ClearFirstTimeInDoubleTap();
// Shows the double-tap hint.
void ShowDoubleTapHint();
// A perfect pass flashes the screen when the profile's cohort asks for it and both managers exist.
void FlashOnSwish();

}  // namespace zorbly
