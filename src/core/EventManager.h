#pragma once
// The one publish/subscribe hub through which the parts of a run tell each other what
// happened. A plain object, created on first use and never destroyed, so subscriptions made by
// scene components survive page changes. Subscribers run synchronously in subscription order;
// a raise walks the list as it was when the raise began.
#include <memory>
#include <string>

#include "core/LevelInfo.h"
#include "platform/scene/Event.h"
#include "platform/scene/Math.h"

namespace zorbly {

class PlayerManager;
class Transform;
class Texture;
struct PlayerSkin;

class EventManager {
 public:
  // Callback types; each list below holds callbacks of one of them.
  using OnPlayerCreated = Event<PlayerManager*>;              // _playerManager
  using OnPlayerDeath = Event<>;
  using OnPlayerDeathA = Event<const std::string&>;          // _layerName
  using OnFinishLevel = Event<>;
  using OnPlayerCoin = Event<int>;                           // _point
  using OnPlayerJump = Event<>;
  using OnGameObjectDel = Event<Transform*>;                 // _object
  using OnChangeSkin = Event<const PlayerSkin&>;             // _skin
  using OnStarGame = Event<const LevelInfoPtr&, bool>;       // _info, _main
  using OnRewardCurrency = Event<int>;                       // quantity
  using OnPlayerPerfect = Event<bool>;                       // _perfect
  using OnTimePlayerTime = Event<float>;                     // _time
  using OnThreePointLimit = Event<bool>;                     // _isInside
  using OnPlayerHitWall = Event<>;
  using OnThreePointLimitCantJump = Event<>;
  using OnRimExplode = Event<Vector3, const std::shared_ptr<Texture>&>;  // _explodePosition, _dieTex
  using OnUnderpass = Event<>;
  using OnChainHit = Event<>;
  using OnNoMoreTaps = Event<>;

  static EventManager& Instance();

  OnPlayerCreated onPlayerCreated;
  OnPlayerDeath onPlayerDeath;
  OnPlayerDeathA onPlayerDeathA;
  OnFinishLevel onFinishLevel;
  OnPlayerCoin onPlayerCoin;
  OnPlayerJump onPlayerJump;
  OnGameObjectDel onChangeCharacter;
  OnChangeSkin onChangeSkin;
  OnStarGame onStartGame;
  OnRewardCurrency onRewardCurrency;
  OnPlayerPerfect onPlayerPerfect;
  OnTimePlayerTime onTimePlayerTime;
  OnThreePointLimit onThreeTimeLimit;
  OnPlayerHitWall onPlayerHitWall;
  OnThreePointLimitCantJump onThreePointLimitCantJump;
  OnRimExplode onRimExplode;
  OnUnderpass onUnderpass;
  OnChainHit onChainHit;
  OnNoMoreTaps onNoMoreTaps;

  void SendPlayerCreatedEvent(PlayerManager* _playerManager);
  void SendPlayerDeathEvent();
  void SendPlayerDeathEventA(const std::string& _layerName);
  void SendOnFinishLevelEvent();
  void SendPlayerCoinEvent(int _point);
  void SendOnPlayerJumpEvent();
  void SendChangeCharacter(Transform* _object);
  void SendChangeSkin(const PlayerSkin& _skin);
  void SendOnStartGameEvent(const LevelInfoPtr& _info, bool _main);
  // The entry point of a real-world-rewards service: only when someone listens, the coins are
  // added to the player's total (through the game manager) and then the list is raised.
  void SendOnRewardCurrency(int quantity);
  void SendPlayerPerfect(bool _perfect);
  void SendTimePlayerTime(float _time);
  void SendOnThreePointLimit(bool _isInside);
  void SendOnPlayerHitWall();
  void SendCantJump();
  void SendOnRimExplode(Vector3 _explodePosition, const std::shared_ptr<Texture>& _dieTex);
  void SendUnderpassEvent();
  void SendOnChainHit();
  void SendOnNoMoreTaps();

  // Drops every subscriber of every list (tests, and a host that rebuilds the game scene).
  void ClearAll();

 private:
  EventManager() = default;
};

}  // namespace zorbly
