#pragma once
// The social manager's link to the platform's games service: one handler per platform.
#include <cstdint>
#include <functional>
#include <string>

namespace zorbly {

class SocialBase {
 public:
  virtual ~SocialBase() = default;
  virtual void InitializeSocial() = 0;
  virtual void LoginSocial() = 0;
  virtual void PostScoreToLeaderboard(int64_t score, const std::string& leaderboardId, const std::string& tag) = 0;
  virtual void ShowLeaderboard() = 0;
};

// The phone handler, over the engine's games service (on this desktop the local one: the
// player is always signed in and the scores go to games.sqlite3). The leaderboard screen is
// the game's own popup, which the social manager hands in as `showScreen`.
class SocialAndroid : public SocialBase {
 public:
  explicit SocialAndroid(std::function<void()> showScreen) : showScreen_(std::move(showScreen)) {}
  void InitializeSocial() override {}
  void LoginSocial() override;
  void PostScoreToLeaderboard(int64_t score, const std::string& leaderboardId, const std::string& tag) override;
  void ShowLeaderboard() override;

 private:
  std::function<void()> showScreen_;
};

}  // namespace zorbly
