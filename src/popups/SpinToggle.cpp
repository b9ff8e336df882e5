/*
 * Links one toggle to the background music. Both the set-up and the change notification end in
 * Apply, which colours the label by the toggle's state and, only when it is on, stores and starts
 * the track.
 */
#include "popups/SpinToggle.h"

#include "core/GameManager.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"

namespace zorbly {

void SpinToggle::InitToggle(Color select, Color deselect, bool isOn) {
  selectedColor = select;
  deselectedColor = deselect;
  if (!toggleRef) toggleRef = GetComponent<Toggle>();
  // Set silently so that the notification doesn't run Apply as well; the call below does it once.
  if (Toggle* t = toggleRef.get()) t->SetIsOnWithoutNotify(isOn);
  GameManager* gm = GameManager::Instance();
  Apply(gm && gm->userData ? gm->userData->musicTrack : 0);
}

void SpinToggle::OnStateChange(int musicIndex) { Apply(musicIndex); }

void SpinToggle::Apply(int musicIndex) {
  Toggle* t = toggleRef.get();
  Text* l = label.get();
  // A toggle that has just gone off stops here, so it can't store its own track over the newly
  // chosen one.
  if (!t || !t->isOn) {
    if (l) l->color = deselectedColor;
    return;
  }
  if (l) l->color = selectedColor;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (gm->userData) gm->userData->SetMusicTrack(musicIndex);
  if (AudioManager* a = gm->audioManager.get()) a->ChangeBackgroundMusic(musicIndex);
}

static const bool kSpinToggleRegistered = RegisterComponent<SpinToggle>("SpinToggle", [](FieldList<SpinToggle>& f) {
  f.Add("label", &SpinToggle::label);
  f.Add("toggleRef", &SpinToggle::toggleRef);
  f.Add("selectedColor", &SpinToggle::selectedColor);
  f.Add("deselectedColor", &SpinToggle::deselectedColor);
  f.Method("OnStateChange", &SpinToggle::OnStateChange);
});

}  // namespace zorbly
