/*
 * Relays game events from whoever sends them to whoever has subscribed. Each Send method checks
 * its own list and raises it on the spot, so the sender continues only after the listeners have
 * returned. The reward path does more than relay: it credits the coins through GameManager before
 * it notifies anyone. The hub keeps no record of past events, so a subscriber that arrives late
 * has missed them.
 */
#include "core/EventManager.h"

#include "core/GameManager.h"
#include "platform/io/Log.h"

namespace zorbly {

// The local static is initialised on the first call only, so later calls return the same object.
EventManager& EventManager::Instance() {
  // Never destroyed: subscribers may still unsubscribe while statics are torn down.
  static EventManager* instance = new EventManager();
  return *instance;
}

// Event::Raise already does nothing on an empty list; the checks keep the snapshot copy away
// from the per-frame raises that usually have no listener.
void EventManager::SendPlayerCreatedEvent(PlayerManager* p) {
  if (onPlayerCreated.HasSubscribers()) onPlayerCreated.Raise(p);
}
void EventManager::SendPlayerDeathEvent() {
  if (onPlayerDeath.HasSubscribers()) onPlayerDeath.Raise();
}
void EventManager::SendPlayerDeathEventA(const std::string& layer) {
  if (onPlayerDeathA.HasSubscribers()) onPlayerDeathA.Raise(layer);
}
void EventManager::SendOnFinishLevelEvent() {
  if (onFinishLevel.HasSubscribers()) onFinishLevel.Raise();
}
void EventManager::SendPlayerCoinEvent(int point) {
  if (onPlayerCoin.HasSubscribers()) onPlayerCoin.Raise(point);
}
void EventManager::SendOnPlayerJumpEvent() {
  if (onPlayerJump.HasSubscribers()) onPlayerJump.Raise();
}
void EventManager::SendChangeCharacter(Transform* object) {
  if (onChangeCharacter.HasSubscribers()) onChangeCharacter.Raise(object);
}
void EventManager::SendChangeSkin(const PlayerSkin& skin) {
  if (onChangeSkin.HasSubscribers()) onChangeSkin.Raise(skin);
}
void EventManager::SendOnStartGameEvent(const LevelInfoPtr& info, bool main) {
  if (onStartGame.HasSubscribers()) onStartGame.Raise(info, main);
}
void EventManager::SendOnRewardCurrency(int quantity) {
  // Without a listener the method stops here, so neither the credit nor the log line happens.
  if (!onRewardCurrency.HasSubscribers()) return;
  Log::Info("Coins added " + std::to_string(quantity));
  // Credited before the raise, so a listener that reads the total already sees the new coins. With
  // 100 coins and a reward of 25 it finds 125.
  if (GameManager* gm = GameManager::Instance()) gm->AddFreeStars(quantity);
  else Log::Error("Coins from a rewards service arrived before the game manager exists; not added");
  onRewardCurrency.Raise(quantity);
}
void EventManager::SendPlayerPerfect(bool perfect) {
  if (onPlayerPerfect.HasSubscribers()) onPlayerPerfect.Raise(perfect);
}
void EventManager::SendTimePlayerTime(float time) {
  if (onTimePlayerTime.HasSubscribers()) onTimePlayerTime.Raise(time);
}
// The list behind this method is onThreeTimeLimit, so that is the member to subscribe to.
void EventManager::SendOnThreePointLimit(bool inside) {
  if (onThreeTimeLimit.HasSubscribers()) onThreeTimeLimit.Raise(inside);
}
void EventManager::SendOnPlayerHitWall() {
  if (onPlayerHitWall.HasSubscribers()) onPlayerHitWall.Raise();
}
void EventManager::SendCantJump() {
  if (onThreePointLimitCantJump.HasSubscribers()) onThreePointLimitCantJump.Raise();
}
void EventManager::SendOnRimExplode(Vector3 pos, const std::shared_ptr<Texture>& tex) {
  if (onRimExplode.HasSubscribers()) onRimExplode.Raise(pos, tex);
}
void EventManager::SendUnderpassEvent() {
  if (onUnderpass.HasSubscribers()) onUnderpass.Raise();
}
void EventManager::SendOnChainHit() {
  if (onChainHit.HasSubscribers()) onChainHit.Raise();
}
void EventManager::SendOnNoMoreTaps() {
  if (onNoMoreTaps.HasSubscribers()) onNoMoreTaps.Raise();
}

// Every list is named by hand, so a new one needs its own line here. GameManager's handlers go
// too, and it adds them only in Awake.
void EventManager::ClearAll() {
  onPlayerCreated.Clear();
  onPlayerDeath.Clear();
  onPlayerDeathA.Clear();
  onFinishLevel.Clear();
  onPlayerCoin.Clear();
  onPlayerJump.Clear();
  onChangeCharacter.Clear();
  onChangeSkin.Clear();
  onStartGame.Clear();
  onRewardCurrency.Clear();
  onPlayerPerfect.Clear();
  onTimePlayerTime.Clear();
  onThreeTimeLimit.Clear();
  onPlayerHitWall.Clear();
  onThreePointLimitCantJump.Clear();
  onRimExplode.Clear();
  onUnderpass.Clear();
  onChainHit.Clear();
  onNoMoreTaps.Clear();
}

}  // namespace zorbly
