/*
 * Plays one main clip and overlapping one-shots for a scene object, holding each voice only by its
 * AudioSystem id. Play and PlayOneShot start voices; Update then pushes the current field values
 * to them once a frame and forgets ids whose voice has ended. A voice_ of 0 means no main voice.
 * oneShots_ and oneShotScale_ run in parallel, so entries must be added and removed together.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<AudioSource>("AudioSource", [](FieldList<AudioSource>& f) {
  f.Add("clip", &AudioSource::clip);
  f.Add("volume", &AudioSource::volume);
  f.Add("pitch", &AudioSource::pitch);
  f.Add("mute", &AudioSource::mute);
  f.Add("loop", &AudioSource::loop);
  f.Add("playOnAwake", &AudioSource::playOnAwake);
  f.Method("Play", &AudioSource::Play);
  f.Method("Stop", &AudioSource::Stop);
  f.Method("Pause", &AudioSource::Pause);
  f.Method("UnPause", &AudioSource::UnPause);
});
}  // namespace

AudioSource::~AudioSource() {
  AudioSystem::StopVoice(voice_);
  for (int id : oneShots_) AudioSystem::StopVoice(id);
}

// The old voice is stopped first, so a second Play restarts the clip rather than layering it.
// startAt_ is used up by one start, but stays put when there is no clip.
void AudioSource::Play() {
  AudioSystem::StopVoice(voice_);
  voice_ = 0;
  if (!clip) return;
  AudioSystem::VoiceParams p;
  p.volume = EffectiveVolume();
  p.pitch = pitch;
  p.loop = loop;
  p.startTime = startAt_;
  startAt_ = 0;
  voice_ = AudioSystem::StartVoice(clip, p, this);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) return;
  PruneOneShots();
  AudioSystem::VoiceParams p;
  p.volume = EffectiveVolume() * volumeScale;
  p.pitch = pitch;
  // The scale is kept beside the id because Update works the volume out again: volume 0.5 with
  // scale 0.7 gives 0.35.
  int id = AudioSystem::StartVoice(oneShot, p, this);
  if (id) {
    oneShots_.push_back(id);
    oneShotScale_.push_back(volumeScale);
  }
}

void AudioSource::Stop() {
  AudioSystem::StopVoice(voice_);
  voice_ = 0;
  for (int id : oneShots_) AudioSystem::StopVoice(id);
  oneShots_.clear();
  oneShotScale_.clear();
}

void AudioSource::Pause() {
  AudioSystem::SetVoicePaused(voice_, true);
  for (int id : oneShots_) AudioSystem::SetVoicePaused(id, true);
}

void AudioSource::UnPause() {
  AudioSystem::SetVoicePaused(voice_, false);
  for (int id : oneShots_) AudioSystem::SetVoicePaused(id, false);
}

bool AudioSource::isPlaying() const {
  return voice_ && AudioSystem::IsVoiceActive(voice_) && !AudioSystem::IsVoicePaused(voice_);
}

float AudioSource::time() const {
  if (voice_ && AudioSystem::IsVoiceActive(voice_)) return static_cast<float>(AudioSystem::VoiceTime(voice_));
  return startAt_;
}

// A voice has no seek of its own, so a live one is replaced through Play from the new position.
// Without a clip the position becomes 0.
void AudioSource::SetTime(float t) {
  float len = clip ? clip->length() : 0;
  t = std::clamp(t, 0.f, len);
  if (voice_ && AudioSystem::IsVoiceActive(voice_)) {
    // Read before Play, which swaps in a new voice that starts unpaused.
    bool paused = AudioSystem::IsVoicePaused(voice_);
    startAt_ = t;
    Play();
    if (paused) AudioSystem::SetVoicePaused(voice_, true);
  } else {
    startAt_ = t;
  }
}

void AudioSource::PruneOneShots() {
  // Goes backwards so that an erase does not shift entries still to be checked.
  for (size_t i = oneShots_.size(); i-- > 0;)
    if (!AudioSystem::IsVoiceActive(oneShots_[i])) {
      oneShots_.erase(oneShots_.begin() + static_cast<long>(i));
      oneShotScale_.erase(oneShotScale_.begin() + static_cast<long>(i));
    }
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  // Fields may be changed directly; the voices follow once a frame.
  if (voice_) {
    if (AudioSystem::IsVoiceActive(voice_))
      AudioSystem::SetVoiceParams(voice_, EffectiveVolume(), pitch, loop);
    else
      voice_ = 0;
  }
  PruneOneShots();
  for (size_t i = 0; i < oneShots_.size(); ++i)
    AudioSystem::SetVoiceParams(oneShots_[i], EffectiveVolume() * oneShotScale_[i], pitch, false);
}

}  // namespace zorbly
