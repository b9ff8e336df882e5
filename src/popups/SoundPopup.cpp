/*
 * Keeps the icons, the profile and the audio manager in step for the music and sound switches, and
 * sets up the track toggles. Opening takes the icons from what the audio manager reports as
 * playing. After that the "on" icon itself holds the switch's state: the toggle buttons read it
 * and go through SwitchMusic or SwitchSound, which update all three places. The track toggles are
 * set up once, after the popup has first opened, and then act on their own through SpinToggle.
 */
#include "popups/SoundPopup.h"

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "menus/UIManager.h"
#include "platform/io/Log.h"
#include "platform/ui/InputField.h"
#include "popups/SpinToggle.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"

namespace zorbly {

namespace {
AudioManager* Audio() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->audioManager.get() : nullptr;
}
UserData* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->userData.get() : nullptr;
}
// The two icons get opposite states, and either may be left unset.
void ShowPair(const Ref<GameObject>& on, const Ref<GameObject>& off, bool isOn) {
  if (on) on->SetActive(isOn);
  if (off) off->SetActive(!isOn);
}
}  // namespace

void SoundPopup::InitToggles() {
  // Set before the early return, so an empty toggle list isn't tried again at the next opening.
  togglesReady = true;
  UserData* p = Profile();
  int track = p ? p->musicTrack : 0;
  const int count = static_cast<int>(toggleList.size());
  if (count == 0) return;
  // The stored track is used as an index into toggleList, so it must lie within it. With 3
  // toggles, a stored 5 is logged and becomes 0.
  if (track < 0 || track >= count) {
    Log::Error("SoundPopup: stored music track " + std::to_string(track) + " is not one of the " + std::to_string(count) +
               " tracks; the first track is chosen");
    track = 0;
    // The profile has to be corrected before the toggles are set up, because InitToggle takes the
    // track to start from the profile and not from the toggle's position.
    if (p) p->SetMusicTrack(0);
  }
  // The chosen toggle first: the group keeps its last toggle on, so the others can then go off.
  auto init = [&](int i, bool on) {
    if (SpinToggle* t = toggleList[static_cast<size_t>(i)].get()) t->InitToggle(selectedColor, deselectedColor, on);
  };
  init(track, true);
  for (int i = 0; i < count; ++i)
    if (i != track) init(i, false);
}

void SoundPopup::OpenPopup() {
  const AudioManager* a = Audio();
  // Without an audio manager both switches show as off.
  ShowPair(musicOn, musicOff, a && a->IsMusicPlaying());
  ShowPair(soundOn, soundOff, a && a->IsSoundPlaying());
  Open();
  // The first opening sets the track toggles up, which also starts the stored track. They are
  // set once the popup is up, where their group sees them.
  if (!togglesReady) InitToggles();
}

// Icons, profile switch (stored at once), audio and the stopped-by-user flag, in this order.
void SoundPopup::SwitchMusic(bool on) {
  ShowPair(musicOn, musicOff, on);
  if (UserData* p = Profile()) p->SetMusicOn(on);
  if (AudioManager* a = Audio()) {
    if (on) a->UnmuteMusic();
    else a->MuteMusic();
    // The flag has the opposite sense of the switch: turning music on clears it, turning it off
    // sets it.
    a->SetIsMusicStopedByUser(!on);
  }
}

// Follows the same order as SwitchMusic, on the sound effects' own icons, profile switch and flag.
void SoundPopup::SwitchSound(bool on) {
  ShowPair(soundOn, soundOff, on);
  if (UserData* p = Profile()) p->SetSoundOn(on);
  if (AudioManager* a = Audio()) {
    if (on) a->UnmuteSound();
    else a->MuteSound();
    a->SetIsSoundStopedByUser(!on);
  }
}

void SoundPopup::MuteMusic() { SwitchMusic(false); }
void SoundPopup::UnmuteMusic() { SwitchMusic(true); }
void SoundPopup::MuteSound() { SwitchSound(false); }
void SoundPopup::UnmuteSound() { SwitchSound(true); }

void SoundPopup::OnMusicToggle() {
  PlayButtonSound();
  // Reads the icon's own active flag, which ShowPair set last, not the profile. With no musicOn
  // icon configured, each press turns the music on.
  if (musicOn && musicOn->activeSelf()) MuteMusic();
  else UnmuteMusic();
}

void SoundPopup::OnSoundToggle() {
  PlayButtonSound();
  if (soundOn && soundOn->activeSelf()) MuteSound();
  else UnmuteSound();
}

void SoundPopup::OnCloseButton() {
  PlayButtonSound();
  Close();
}

void SoundPopup::OnPrivacyButton() {
  // This popup closes before the privacy popup is opened, so the two aren't stacked.
  Close();
  if (UIManager* ui = UIManager::Instance()) ui->OpenPrivacyPopup();
}

void SoundPopup::OnDebugSoundChanged(const std::string& args) {
  Log::Info("SoundPopup: test sounds " + args);
  const InputField* f = inputField.get();
  AudioManager* a = Audio();
  // The argument is only logged; the text passed on is read from the input field, and nothing
  // happens without that field or an audio manager.
  if (f && a) a->DebugChangeSounds(f->text);
}

// Members are registered under the strings given here, so renaming one in C++ doesn't rename it
// for the data that refers to it. togglesReady is run-time state and stays out.
static const bool kSoundPopupRegistered = RegisterComponent<SoundPopup>("SoundPopup", [](FieldList<SoundPopup>& f) {
  AddMenuPopupFields(f);
  f.Add("selectedColor", &SoundPopup::selectedColor);
  f.Add("deselectedColor", &SoundPopup::deselectedColor);
  f.Add("musicOn", &SoundPopup::musicOn);
  f.Add("musicOff", &SoundPopup::musicOff);
  f.Add("soundOn", &SoundPopup::soundOn);
  f.Add("soundOff", &SoundPopup::soundOff);
  f.Add("toggleList", &SoundPopup::toggleList);
  f.Add("inputField", &SoundPopup::inputField);
  f.Method("MuteMusic", &SoundPopup::MuteMusic);
  f.Method("UnmuteMusic", &SoundPopup::UnmuteMusic);
  f.Method("MuteSound", &SoundPopup::MuteSound);
  f.Method("UnmuteSound", &SoundPopup::UnmuteSound);
  f.Method("OnMusicToggle", &SoundPopup::OnMusicToggle);
  f.Method("OnSoundToggle", &SoundPopup::OnSoundToggle);
  f.Method("OnCloseButton", &SoundPopup::OnCloseButton);
  f.Method("OnPrivacyButton", &SoundPopup::OnPrivacyButton);
  f.Method("OnDebugSoundChanged", &SoundPopup::OnDebugSoundChanged);
});

}  // namespace zorbly
