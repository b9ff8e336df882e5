#pragma once
// Music and sound-effect switches, the background track (a row of SpinToggle, one per track)
// and the way to the privacy popup. The switches are the profile's "MusicOn" and "SoundOn",
// the track its "MusicTrack"; all three are kept across launches.
#include <string>
#include <vector>

#include "menus/MenuPopup.h"
#include "platform/scene/Math.h"

namespace zorbly {

class InputField;
class SpinToggle;

class SoundPopup : public MenuPopup {
 public:
  // ---- configured ----
  Color selectedColor = Color::white();
  Color deselectedColor{0.5f, 0.5f, 0.5f, 1};
  Ref<GameObject> musicOn, musicOff, soundOn, soundOff;  // the switches' on and off icons
  std::vector<Ref<SpinToggle>> toggleList;              // in track order
  Ref<InputField> inputField;                           // the test-sounds control

  // ---- state ----
  bool togglesReady = false;  // the track toggles are set up on the first opening

  void OpenPopup() override;
  using MenuPopup::OpenPopup;
  void MuteMusic();
  void UnmuteMusic();
  void MuteSound();
  void UnmuteSound();
  // The switch buttons: each turns its switch to the other state (button sound first).
  void OnMusicToggle();
  void OnSoundToggle();
  void OnCloseButton();
  void OnPrivacyButton();
  void OnDebugSoundChanged(const std::string& args);

 private:
  void InitToggles();
  void SwitchMusic(bool on);
  void SwitchSound(bool on);
};

}  // namespace zorbly
