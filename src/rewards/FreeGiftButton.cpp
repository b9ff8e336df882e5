/*
 * Keeps the gift button in step with the profile's gift time by polling it every frame, with no
 * event involved. The same refresh serves enabling, each frame and the press, and its last result
 * stays in the ready flag, which both detects changes and gates the press.
 */
#include "rewards/FreeGiftButton.h"

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/EventLog.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/UserData.h"
#include "rewards/GiftPage.h"

namespace zorbly {

// Right as the main page shows, not a frame later.
void FreeGiftButton::OnEnable() { Refresh(); }
void FreeGiftButton::Update() { Refresh(); }

void FreeGiftButton::Refresh() {
  GameManager* gm = GameManager::Instance();
  UserData* user = gm ? gm->userData.get() : nullptr;
  // Without a profile everything keeps its last look, the ready flag included.
  if (!user) return;
  bool now = FreeGiftReady(*user);
  if (Button* b = button.get()) b->interactable = now;
  if (Text* t = caption.get()) {
    if (now) {
      t->text = readyText;
    } else {
      TimeLeft left = GiftTimeLeft(*user);
      if (CountdownShows(left)) t->text = FormatCountdown(left.Hours(), left.Minutes(), left.Seconds());
    }
  }
  // Only a change of state touches the clip; calling Play every frame is avoided this way.
  if (Animation* a = readyAnim.get(); a && now != ready) {
    if (now) a->Play();
    else a->Stop();
  }
  ready = now;
}

// Refreshed first, so the decision rests on the clock at the press and not on the last frame.
void FreeGiftButton::OnGiftButton() {
  Refresh();
  if (!ready) return;
  PlayButtonSound();
  Analytics().Send("qelvo.ButtonPressed", {{"ButtonName", "Gift"}});
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::GiftPage);
}

static const bool kFreeGiftButtonRegistered =
    RegisterComponent<FreeGiftButton>("FreeGiftButton", [](FieldList<FreeGiftButton>& f) {
      f.Add("button", &FreeGiftButton::button);
      f.Add("caption", &FreeGiftButton::caption);
      f.Add("readyAnim", &FreeGiftButton::readyAnim);
      f.Add("readyText", &FreeGiftButton::readyText);
      f.Method("OnGiftButton", &FreeGiftButton::OnGiftButton);
    });

}  // namespace zorbly
