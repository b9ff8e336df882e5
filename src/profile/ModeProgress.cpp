// The per-mode progress inside the profile: one LevelInformation per game mode, stored as the
// JSON list under "levels" and rebuilt in a fixed order at every load.
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/store/SettingsStore.h"
#include "profile/UserData.h"

namespace zorbly {

// The one list of modes that have progress. A mode left out of it gets no entry, and its stored
// progress is dropped at the next load.
const std::vector<PlayerType>& UserData::ModeOrder() {
  static const std::vector<PlayerType> order = {
      PlayerType::Default01,   PlayerType::Default02,       PlayerType::Default03,
      PlayerType::LimitPlayer, PlayerType::ThreePointLimit, PlayerType::TimePlayer,
      PlayerType::WallToWall,  PlayerType::HoldPlayer,      PlayerType::FlappyPlayer};
  return order;
}

// This key is also the stored "name", so changing the text of either part cuts saved progress off
// from its mode.
std::string UserData::GetLevelName(PlayerType type, World world) { return ToString(type) + "_" + ToString(world); }

// The pointer goes into the ModsLevels vector and must not be kept across a call that clears or
// rebuilds it.
LevelInformation* UserData::FindMode(const std::string& key) {
  for (auto& e : ModsLevels)
    if (e.first == key) return &e.second;
  return nullptr;
}

LevelInformation* UserData::GetModInfo(PlayerType type, World world) {
  std::string key = GetLevelName(type, world);
  Log::Info("Game Mode Name: " + key);
  return FindMode(key);
}

// Returns -1 for a mode and world without an entry. The lists are built for World::Normal only, so
// other worlds normally end here.
int UserData::GetModUnlockedLevel(PlayerType type, World world) {
  LevelInformation* e = FindMode(GetLevelName(type, world));
  return e ? e->currentUnlockedLevel : -1;
}

const std::vector<int>* UserData::GetModFinishedLevel(PlayerType type, World world) {
  LevelInformation* e = FindMode(GetLevelName(type, world));
  return e ? &e->finishedLevels : nullptr;
}

int UserData::GetModeEndless(PlayerType type, World world) {
  LevelInformation* e = FindMode(GetLevelName(type, world));
  return e ? e->endlessMaxScore : -1;
}

// The level only rises: with 5 stored, 3 or 5 changes nothing and saves nothing, while 6 is stored
// and saved.
void UserData::SetModUnlockedLevel(PlayerType type, World world, int level) {
  LevelInformation* e = FindMode(GetLevelName(type, world));
  if (!e || e->currentUnlockedLevel >= level) return;
  e->currentUnlockedLevel = level;
  SaveData();
}

void UserData::SetModFinishedLevel(PlayerType type, World world, int level) {
  LevelInformation* e = FindMode(GetLevelName(type, world));
  if (!e) return;
  for (int l : e->finishedLevels)
    if (l == level) return;
  e->finishedLevels.push_back(level);
  SaveData();
}

// Keeps the best score; an equal or lower one returns without a save.
void UserData::SetModEndless(PlayerType type, World world, int score) {
  std::string key = GetLevelName(type, world);
  Log::Info("Set max score for: " + key + " score: " + std::to_string(score));
  LevelInformation* e = FindMode(key);
  if (!e || e->endlessMaxScore >= score) return;
  e->endlessMaxScore = score;
  SaveData();
}

// Unlike level and score, the stars are overwritten even by a lower value, and each call saves.
void UserData::SetModCurrentStars(PlayerType type, World world, int stars) {
  LevelInformation* e = FindMode(GetLevelName(type, world));
  if (!e) return;
  e->currentStars = stars;
  SaveData();
}

void UserData::InitModLevels() {
  ModsLevels.clear();
  for (PlayerType t : ModeOrder()) ModsLevels.emplace_back(GetLevelName(t, World::Normal), LevelInformation());
}

// Looks up each mode in the old list while filling a new one, and replaces the old list only after
// the loop. Modes without an entry get defaults, and names outside ModeOrder disappear.
void UserData::ReinitModLevels() {
  std::vector<ModeEntry> rebuilt;
  rebuilt.reserve(ModeOrder().size());
  for (PlayerType t : ModeOrder()) {
    std::string key = GetLevelName(t, World::Normal);
    LevelInformation* loaded = FindMode(key);
    rebuilt.emplace_back(key, loaded ? *loaded : LevelInformation());
  }
  ModsLevels = std::move(rebuilt);
}

void UserData::SaveModLevels() {
  Json a = Json::array();
  for (const auto& [key, info] : ModsLevels) {
    Json o = Json::object();
    o["name"] = key;
    o["level"] = info.currentUnlockedLevel;
    o["score"] = info.endlessMaxScore;
    o["topToBottom"] = BoolText(info.topToBottom);
    // Stars are written as text, level and score as numbers; LoadModLevels reads all three through
    // AsInt.
    o["currentStars"] = std::to_string(info.currentStars);
    Json fin = Json::array();
    for (int l : info.finishedLevels) fin.push_back(l);
    o["finishedLevels"] = std::move(fin);
    Log::Info("Saved Mode: " + key + " With Score: " + std::to_string(info.endlessMaxScore));
    a.push_back(std::move(o));
  }
  Prefs().SetString("levels", DumpCompact(a));
}

void UserData::LoadModLevels() {
  ModsLevels.clear();
  // playedModes must already hold its loaded value here: when it is false, any stored list is
  // deleted and replaced by defaults.
  if (!playedModes) {
    Prefs().DeleteKey("levels");
    ReinitModLevels();
    SaveModLevels();
    return;
  }
  std::string err;
  auto j = ParseJson(Prefs().GetString("levels"), &err);
  if (!j || !j->is_array()) {
    // Unreadable progress: every mode starts over rather than the whole profile failing.
    Log::Error(std::string("UserData: stored \"levels\" is ") + (Prefs().HasKey("levels") ? "not a JSON list" : "missing") +
               "; every mode starts from its default progress");
    ReinitModLevels();
    SaveModLevels();
    return;
  }
  for (const auto& e : *j) {
    const Json* name = Member(e, "name");
    if (!name || !name->is_string()) {
      Log::Error("UserData: a stored mode entry has no name; skipped");
      continue;
    }
    std::string key = name->get<std::string>();
    if (FindMode(key)) {
      Log::Error("UserData: stored mode \"" + key + "\" appears twice; the first entry is kept");
      continue;
    }
    // Begins with the defaults, so a field missing from the stored entry keeps its default and the
    // rest is still read.
    LevelInformation info;
    if (const Json* v = Member(e, "score")) info.endlessMaxScore = AsInt(*v);
    if (const Json* v = Member(e, "level")) info.currentUnlockedLevel = AsInt(*v, 1);
    if (const Json* v = Member(e, "topToBottom")) info.topToBottom = AsBool(*v, true);
    if (const Json* v = Member(e, "currentStars")) info.currentStars = AsInt(*v);
    if (const Json* v = Member(e, "finishedLevels"); v && v->is_array())
      for (const auto& l : *v) {
        // Repeats are dropped as SetModFinishedLevel does, so a stored 3, 3, 5 becomes 3, 5.
        int n = AsInt(l);
        bool dup = false;
        for (int x : info.finishedLevels) dup = dup || x == n;
        if (!dup) info.finishedLevels.push_back(n);
      }
    ModsLevels.emplace_back(std::move(key), std::move(info));
  }
  // Brings the entries into the fixed order and fills in missing modes. The result stays in
  // memory; this path does not write it back.
  ReinitModLevels();
}

}  // namespace zorbly
