#pragma once
// Connects the game to the games service: signs the local player in once the device is
// online (retrying while the player stays on the main page), posts best scores to the
// leaderboard of the game's player type and opens the leaderboard screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "platform/scene/Reflection.h"
#include "services/SocialBase.h"

namespace zorbly {

class MenuPopup;
class NetworkAvailable;

class SocialManager : public Component {
 public:
  static constexpr float kRetrySeconds = 5;

  // ---- configured: the games service's leaderboard identifiers, one per LdbIds value ----
  // When the scene leaves them empty they come from the config asset below.
  std::string androidMain;
  std::string androidLongShot;
  std::string androidWallToWall;
  std::string androidTimeLimit;
  std::string leaderboardsConfig = "config/leaderboards";
  // The screen that lists the boards (the handler opens it once the player is signed in).
  Ref<MenuPopup> leaderboardScreen;

  // ---- state ----
  std::shared_ptr<SocialBase> socialHandler;  // made on the first frame
  bool isInitialized{};                         // the sign-in has been started

  void CheckInit();
  void PostToLeaderboard(int64_t bestScore, PlayerType gameMode, World world);
  void ShowLeaderboard();
  const std::string& GetLdbId(LdbIds id) const;
  const std::string& GetLdbIdsFrom(PlayerType gameMode, World world) const;
  static LdbIds LdbOf(PlayerType gameMode);

  void Initialize();
  void StartInternetConnection();

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  bool retrying() const { return IsRoutineRunning(retry_); }

 private:
  Routine InternetRetry();
  void LoadIds();
  NetworkAvailable* Network() const;
  void OpenScreen();

  RoutineHandle retry_;
  std::vector<std::string> askedPopups_;  // titles, for dumps
  int posts_{};
  int dumpProvider_{};
};

}  // namespace zorbly
