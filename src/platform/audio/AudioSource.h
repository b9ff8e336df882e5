#pragma once
// Plays a clip from an object. Volume, pitch, mute and loop may change while it plays.
//
//   auto* src = obj->AddComponent<AudioSource>();
//   src->clip = AudioClips::Load("audio/jump");
//   src->Play();
//   src->PlayOneShot(AudioClips::Load("audio/coin"), 0.7f);  // overlaps, not tracked by isPlaying
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"

namespace zorbly {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  AudioClipPtr clip;
  float volume = 1;
  float pitch = 1;
  bool mute = false;  // silent, but keeps playing and timing
  bool loop = false;
  bool playOnAwake = true;  // plays `clip` whenever the source comes on

  void Play();
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  // Stops the clip and every one-shot of this source.
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;  // the main clip, not one-shots; false while paused
  float time() const;      // seconds into the clip
  void SetTime(float t);   // seeks, or sets where the next Play starts

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void PruneOneShots();
  float EffectiveVolume() const { return mute ? 0.f : volume; }
  int voice_ = 0;
  std::vector<int> oneShots_;
  std::vector<float> oneShotScale_;
  float startAt_ = 0;
};

}  // namespace zorbly
