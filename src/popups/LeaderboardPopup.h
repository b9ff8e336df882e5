#pragma once
// The leaderboard screen: each board's best scores, with the day each was made, as the games
// service keeps them. Filled every time it opens.
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "menus/MenuPopup.h"

namespace zorbly {

class Text;

class LeaderboardPopup : public MenuPopup {
 public:
  // One list per LdbIds value, in that order (Main, LongShot, WallToWall, TimeLimit).
  std::vector<Ref<Text>> boardLists;
  int rowsPerBoard = 5;
  std::string emptyText = "No scores yet";

  void OpenPopup() override;
  void Refresh();
  // The rows of one board: "1.  42   2026-01-01", one a line; emptyText when it has none.
  std::string BoardText(LdbIds board) const;
};

}  // namespace zorbly
