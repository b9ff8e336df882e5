#pragma once
// Plays the background music and the short sound effects, and applies the player's music and
// sound switches. Reacts by itself to jump, basket, death and chain events.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class AudioSource;

// One set of test sounds: 0 music, 1 death, 2 basket, 3 jump, 4 chain.
struct AudioSoundSet {
  std::vector<AudioClipPtr> sounds;
  template <class L>
  static void Reflect(L& f) {
    f.Add("sounds", &AudioSoundSet::sounds);
  }
};

class AudioManager : public Component {
 public:
  std::vector<AudioClipPtr> backMusic;  // the tracks, by track number
  Ref<AudioSource> backMusicSource;
  Ref<AudioSource> dieSound;
  Ref<AudioSource> starSound;
  Ref<AudioSource> jumpSound;
  Ref<AudioSource> buttonSound;
  Ref<AudioSource> perfectShot;
  Ref<AudioSource> chain;
  Ref<AudioSource> starPopup;
  float jumpSoundVolume = 1;  // the jump source's volume while sound is on
  std::vector<Ref<AudioSource>> audioSources;  // more effect sources that follow the sound switch
  std::vector<AudioSoundSet> debugSounds;

  bool isSoundPlaying = true;
  bool isSoundStopedByUser = false;
  bool isMusicStopedByUser = false;

  void InitAudioManager();
  void ChangeBackgroundMusic(int i);
  void UnmuteMusic();
  void MuteMusic();
  void UnmuteSound();
  void MuteSound();
  void MuteAll();
  void UnmuteAll();
  bool IsMusicPlaying() const;
  bool IsSoundPlaying() const { return isSoundPlaying; }
  bool IsSoundStopedByUser() const { return isSoundStopedByUser; }
  void SetIsSoundStopedByUser(bool v) { isSoundStopedByUser = v; }
  bool IsMusicStopedByUser() const { return isMusicStopedByUser; }
  void SetIsMusicStopedByUser(bool v) { isMusicStopedByUser = v; }

  void PlayButtonSound();
  void PlayPerfectShot();
  void PlayNextStarPopupSound();
  void DebugChangeSounds(const std::string& id);

  // Event handlers.
  void PlayerDeath();
  void PlayerScored(int _point);
  void PlayerJump();
  void PlayChainSound();

  void Awake() override;
  void OnDestroy() override;

 private:
  // Effect sources in a fixed order, the named ones first; absent ones left out.
  std::vector<AudioSource*> EffectSources() const;
  void Subscribe();
  int dumpProvider_ = 0;  // not reflected: a copy starts without one and adds its own
};

}  // namespace zorbly
