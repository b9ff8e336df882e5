/*
 * Builds the descriptor of one game and relays its outcomes to the callbacks stored in it. The
 * constructor passes the requested type through GetUserDefaultType, so any substitution happens
 * once, at construction. After that, OnFinish, OnLose, OnContinue and OnUnlock each forward to
 * their own optional callback.
 */
#include "core/LevelInfo.h"

#include "core/GameManager.h"
#include "platform/scene/Scene.h"
#include "profile/UserData.h"

namespace zorbly {

LevelInfo::LevelInfo(World _world, PlayerType _type, PlayerVisuals _visual, std::string _level, bool _endless,
                     bool _extreme, bool _mode, int _levelIndex, int _continueThreshold, int _bestScore,
                     bool _topToBottom, OnLevelAction _onFinish, OnEndLevelAction _onLose, OnLevelAction _onContinue,
                     OnLevelAction _onUnlock)
    : world(_world),
      currentGameplay(GetUserDefaultType(_type)),
      visual(_visual),
      continuePopupThreshold(_continueThreshold),
      isendless(_endless),
      level(std::move(_level)),
      isMode(_mode),
      onFinishLevel(std::move(_onFinish)),
      onContinueLevel(std::move(_onContinue)),
      onUnlockAction(std::move(_onUnlock)),
      onLoseLevel(std::move(_onLose)),
      finished(false),
      BestScore(_bestScore),
      levelIndex(_levelIndex),
      topToBottom(_topToBottom),
      isExtreme(_extreme) {}

// The three default types are interchangeable here. With a profile whose type is Default03, a
// request for Default02 becomes Default03 in the scene with buildIndex 0, but stays Default02 in a
// scene with buildIndex 1.
PlayerType LevelInfo::GetUserDefaultType(PlayerType _type) {
  if (_type != PlayerType::Default01 && _type != PlayerType::Default02 && _type != PlayerType::Default03) return _type;
  Scene* active = Scene::Active();
  if (!active || active->buildIndex != 0) return _type;
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->userData) return _type;  // no profile yet: nothing to substitute
  return gm->userData->CurrentPlayerType();
}

// The callbacks default to empty, and calling an empty std::function throws, hence the test here
// and in the three methods below.
void LevelInfo::OnFinish() const {
  if (onFinishLevel) onFinishLevel();
}
void LevelInfo::OnLose(int _score) const {
  if (onLoseLevel) onLoseLevel(_score);
}
void LevelInfo::OnContinue() const {
  if (onContinueLevel) onContinueLevel();
}
void LevelInfo::OnUnlock() const {
  if (onUnlockAction) onUnlockAction();
}

}  // namespace zorbly
