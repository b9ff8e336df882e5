/*
 * Carries one list entry from setup through play to the unlocking of its successor. Init sets the
 * faces, a derived kind's OnPlay hands MakeLevelInfo's descriptor to StartLevel, and the
 * descriptor's callbacks return here as a finish, a loss, a continue or a skip. Entries form a
 * chain through unlockLevel, and progress moves along it by calls to the next entry's virtual
 * Unlock, which is where the derived kinds write the profile.
 */
#include "selection/LevelSelectorBase.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/PlayerLink.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "player/BasePlayer.h"
#include "player/PlayerManager.h"

namespace zorbly {

namespace {
void SetShown(const Ref<GameObject>& g, bool on) {
  if (GameObject* o = g.get()) o->SetActive(on);
}
}  // namespace

UserData* LevelSelectorBase::Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->userData.get() : nullptr;
}

// The clip player is found here, so an OnEnable that comes before Init finds no `anim` and starts
// no pulse.
void LevelSelectorBase::Init(bool _locked, int _id, bool _done) {
  anim = Ref<Animation>(GetComponent<Animation>());
  id = _id;
  locked = _locked;
  SetShown(uiLevelDoneGO, _done);
  SetLevel();
  done = _done;
}

void LevelSelectorBase::SetLevel() {
  SetShown(uiLockedGO, locked);
  SetShown(uiUnlockedGO, !locked);
}

void LevelSelectorBase::SetUnlockableTexture(bool status) {
  SetShown(uiUnlockableImage, status);
  SetShown(uiLockImage, !status);
}

// On an entry that is already open, `done` and the animation are left alone, but the next entry
// still gets its unlockable picture. Winning level 3 thus opens 4, and 4 marks 5 as the one that
// can be unlocked.
void LevelSelectorBase::Unlock() {
  if (locked) {
    done = false;
    locked = false;
    SetLevel();
    if (Animation* a = anim.get()) a->Play();
  }
  if (LevelSelectorBase* next = unlockLevel.get()) next->SetUnlockableTexture(true);
}

void LevelSelectorBase::OnLevelFinish() {
  done = true;
  // Rewinds the pulse and freezes it on its first frame, since a finished level no longer calls
  // for attention. Pulse() sets the speed back to 1.
  if (Animation* a = anim.get())
    if (AnimationState* pulse = a->GetState(kPulseClip)) {
      pulse->SetTime(0);
      pulse->speed = 0;
    }
  if (LevelSelectorBase* next = unlockLevel.get()) next->Unlock();
}

void LevelSelectorBase::OnLevelLose(int) {
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::GameOverPage);
}

void LevelSelectorBase::OnUnlockAction() {
  if (LevelSelectorBase* next = unlockLevel.get()) next->Unlock();
}

void LevelSelectorBase::OnEnable() {
  if (!locked && !done && anim) StartRoutine(Pulse());
}

// Switches the clip player off and on with a frame between the steps before playing. The reference
// is read again after each wait, because the component may have changed while the routine was
// suspended.
Routine LevelSelectorBase::Pulse() {
  if (Animation* a = anim.get()) a->SetEnabled(false);
  co_await EndOfFrame();
  if (Animation* a = anim.get()) a->SetEnabled(true);
  co_await EndOfFrame();
  Log::Info("Play");
  if (Animation* a = anim.get()) {
    if (AnimationState* pulse = a->GetState(kPulseClip)) pulse->speed = 1;
    a->Play(kPulseClip);
  }
}

// The callbacks hold a Ref and test it when they run, so a selector that no longer resolves is
// skipped. The const_cast is needed because they call non-const methods. Those calls are virtual,
// so a derived kind's own version runs.
LevelInfoPtr LevelSelectorBase::MakeLevelInfo(bool extreme, bool mode) const {
  Ref<LevelSelectorBase> self(const_cast<LevelSelectorBase*>(this));
  return std::make_shared<LevelInfo>(
      world, playerType, PlayerVisual, level, false, extreme, mode, id, continueThreshold, 0, topToBottom,
      [self] {
        if (LevelSelectorBase* s = self.get()) s->OnLevelFinish();
      },
      [self](int score) {
        if (LevelSelectorBase* s = self.get()) s->OnLevelLose(score);
      },
      [self] {
        if (LevelSelectorBase* s = self.get()) s->OnContinue();
      },
      [self] {
        if (LevelSelectorBase* s = self.get()) s->OnUnlockAction();
      });
}

// The start event goes out first, then the page changes, and the tap comes last, on whichever
// player is current by then.
void LevelSelectorBase::StartLevel(const LevelInfoPtr& info) {
  EventManager::Instance().SendOnStartGameEvent(info, false);
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::InGamePage);
  if (PlayerManager* pm = player_link::Current())
    if (BasePlayer* p = pm->currentPlayer.get()) p->OnTap();
}

void LevelSelectorBase::OfferUnlock(int unlockedValue) {
  // Just the entry right after the last unlocked one gets the offer: with 4 unlocked, level 5
  // opens the popup while 4 and 6 return here.
  if (id != unlockedValue + 1) return;
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  Ref<LevelSelectorBase> self(this);
  ui->OpenUnlockLevelPopup([self] {
    if (LevelSelectorBase* s = self.get()) s->Unlock();
  });
}

void LevelSelectorBase::ContinueAfterWin(MenuPages list, MenuPages credits) const {
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(unlockLevel ? list : credits);
}

void LevelSelectorBase::SkipToNext(MenuPages list) {
  // The qualified name bypasses virtual dispatch. Derived OnUnlockAction overrides call
  // SkipToNext, so a plain call would recurse without end.
  LevelSelectorBase::OnUnlockAction();
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(list);
}

static const bool kLevelSelectorBaseRegistered =
    RegisterComponent<LevelSelectorBase>("LevelSelectorBase", [](FieldList<LevelSelectorBase>& f) { AddLevelSelectorFields(f); });

}  // namespace zorbly
