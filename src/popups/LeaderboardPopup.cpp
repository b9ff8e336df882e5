/*
 * Writes each board's best scores into its label just before the popup is shown. Opening runs
 * Refresh, which has BoardText build the text for a board and puts it into the label at the same
 * index. No text is cached, so each opening asks the games service again.
 */
#include "popups/LeaderboardPopup.h"

#include "core/GameManager.h"
#include "platform/anim/Animation.h"
#include "platform/services/GamesService.h"
#include "platform/ui/Graphic.h"
#include "services/SocialManager.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<LeaderboardPopup>("LeaderboardPopup", [](FieldList<LeaderboardPopup>& f) {
  AddMenuPopupFields(f);
  f.Add("boardLists", &LeaderboardPopup::boardLists);
  f.Add("rowsPerBoard", &LeaderboardPopup::rowsPerBoard);
  f.Add("emptyText", &LeaderboardPopup::emptyText);
});
}  // namespace

std::string LeaderboardPopup::BoardText(LdbIds board) const {
  GameManager* gm = GameManager::Instance();
  SocialManager* social = gm ? gm->social.get() : nullptr;
  // The check on rowsPerBoard also keeps a negative count from becoming a huge size_t in the call
  // below.
  if (!social || rowsPerBoard <= 0) return emptyText;
  auto rows = Games().TopScores(social->GetLdbId(board), static_cast<size_t>(rowsPerBoard));
  if (rows.empty()) return emptyText;
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) text += "\n";
    // The day is enough on a phone screen: "2026-01-01T09:30:00Z" reads "2026-01-01".
    text += std::to_string(i + 1) + ".  " + std::to_string(rows[i].score) + "   " + rows[i].at.substr(0, 10);
  }
  return text;
}

void LeaderboardPopup::Refresh() {
  // The index doubles as the LdbIds value, so the limit of 4 keeps the cast within the four boards
  // even if more labels are configured.
  for (size_t i = 0; i < boardLists.size() && i < 4; ++i)
    if (Text* t = boardLists[i].get()) t->text = BoardText(static_cast<LdbIds>(i));
}

void LeaderboardPopup::OpenPopup() {
  Refresh();
  MenuPopup::OpenPopup();
}

}  // namespace zorbly
