/*
 * Plays the background track and the game's sound effects, the latter through methods called
 * directly and handlers on the event bus. Awake subscribes the handlers; InitAudioManager starts
 * track 0 and applies the profile's music and sound switches. Muting does not stop a source, so
 * unmuting has nothing to restart. isSoundPlaying records the state of the effects switch, not
 * whether a sound is heard at that moment.
 */
#include "services/AudioManager.h"

#include <charconv>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/services/Automation.h"
#include "platform/store/SettingsStore.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
const bool registered = RegisterComponent<AudioManager>("AudioManager", [](FieldList<AudioManager>& f) {
  f.Add("backMusic", &AudioManager::backMusic);
  f.Add("backMusicSource", &AudioManager::backMusicSource);
  f.Add("dieSound", &AudioManager::dieSound);
  f.Add("starSound", &AudioManager::starSound);
  f.Add("jumpSound", &AudioManager::jumpSound);
  f.Add("buttonSound", &AudioManager::buttonSound);
  f.Add("perfectShot", &AudioManager::perfectShot);
  f.Add("chain", &AudioManager::chain);
  f.Add("starPopup", &AudioManager::starPopup);
  f.Add("jumpSoundVolume", &AudioManager::jumpSoundVolume);
  f.Add("audioSources", &AudioManager::audioSources);
  f.Add("debugSounds", &AudioManager::debugSounds);
  f.Add("isSoundStopedByUser", &AudioManager::isSoundStopedByUser);
  f.Add("isMusicStopedByUser", &AudioManager::isMusicStopedByUser);
  f.Method("InitAudioManager", &AudioManager::InitAudioManager);
  f.Method("ChangeBackgroundMusic", &AudioManager::ChangeBackgroundMusic);
  f.Method("MuteMusic", &AudioManager::MuteMusic);
  f.Method("UnmuteMusic", &AudioManager::UnmuteMusic);
  f.Method("MuteSound", &AudioManager::MuteSound);
  f.Method("UnmuteSound", &AudioManager::UnmuteSound);
  f.Method("MuteAll", &AudioManager::MuteAll);
  f.Method("UnmuteAll", &AudioManager::UnmuteAll);
  f.Method("PlayButtonSound", &AudioManager::PlayButtonSound);
  f.Method("PlayPerfectShot", &AudioManager::PlayPerfectShot);
  f.Method("PlayNextStarPopupSound", &AudioManager::PlayNextStarPopupSound);
  f.Method("DebugChangeSounds", &AudioManager::DebugChangeSounds);
});

// The profile's switches, as the profile stores them ("True"/"False", on for a new profile).
bool StoredSwitch(const char* key) {
  // A missing key counts as on. Text in another form, such as "TRUE", is logged and also counts as
  // on.
  std::string v = Prefs().GetString(key, "True");
  if (v == "True" || v == "true" || v == "1") return true;
  if (v == "False" || v == "false" || v == "0") return false;
  Log::Error(std::string("AudioManager: stored ") + key + " is not a boolean; using True");
  return true;
}
// The loaded profile when the game manager has one, else what the store holds.
const UserData* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->userData.get() : nullptr;
}
bool ProfileMusicOn() {
  const UserData* p = Profile();
  return p ? p->musicOn : StoredSwitch("MusicOn");
}
bool ProfileSoundOn() {
  const UserData* p = Profile();
  return p ? p->soundOn : StoredSwitch("SoundOn");
}

// Volume and mute are left alone, so a silenced source stays silent through a change of clip.
void Replay(AudioSource* src, const AudioClipPtr& clip) {
  src->Stop();
  src->clip = clip;
  src->Play();
}
}  // namespace

void AudioManager::Awake() {
  isSoundPlaying = true;
  Subscribe();
  // Dumps show the switches, the music source and every sound started so far.
  if (!dumpProvider_) {
    Ref<AudioManager> self(this);
    // The id is kept for OnDestroy, and a non-zero one keeps a second Awake from adding another
    // provider.
    dumpProvider_ = Automation::AddDumpProvider([self](Json& out) {
      const AudioManager* a = self.get();
      if (!a) return;
      Json audio = Json::object();
      audio["isSoundPlaying"] = a->isSoundPlaying;
      audio["isSoundStopedByUser"] = a->isSoundStopedByUser;
      audio["isMusicStopedByUser"] = a->isMusicStopedByUser;
      if (const AudioSource* m = a->backMusicSource.get()) {
        audio["music"] = {{"clip", m->clip ? m->clip->name : std::string()},
                          {"volume", m->volume},
                          {"mute", m->mute},
                          {"playing", m->isPlaying()}};
      }
      Json played = Json::object();
      for (const auto& [name, count] : AudioSystem::PlayCounts())
        played[name] = {{"started", count.started}, {"audible", count.audible}};
      audio["played"] = std::move(played);
      out["audio"] = std::move(audio);
    });
  }
}

void AudioManager::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
}

void AudioManager::Subscribe() {
  // Subscribed once for the life of the scene; a destroyed manager is skipped by the bus.
  EventManager& em = EventManager::Instance();
  em.onPlayerDeath.Add(this, &AudioManager::PlayerDeath);
  em.onPlayerCoin.Add(this, &AudioManager::PlayerScored);
  em.onPlayerJump.Add(this, &AudioManager::PlayerJump);
  em.onChainHit.Add(this, &AudioManager::PlayChainSound);
}

// Collects the seven named sources and the extra audioSources list, skipping unset ones. The music
// source is not among the named ones, which keeps the two switches separate.
std::vector<AudioSource*> AudioManager::EffectSources() const {
  std::vector<AudioSource*> out;
  for (const Ref<AudioSource>* r : {&dieSound, &starSound, &jumpSound, &buttonSound, &perfectShot, &chain, &starPopup})
    if (AudioSource* s = r->get()) out.push_back(s);
  for (const auto& r : audioSources)
    if (AudioSource* s = r.get()) out.push_back(s);
  return out;
}

void AudioManager::InitAudioManager() {
  // The track starts even when music is off; the switch that follows then silences it, so turning
  // music on later needs no new Play.
  ChangeBackgroundMusic(0);
  if (ProfileMusicOn())
    UnmuteMusic();
  else
    MuteMusic();
  if (ProfileSoundOn())
    UnmuteSound();
  else
    MuteSound();
}

void AudioManager::ChangeBackgroundMusic(int i) {
  AudioSource* src = backMusicSource.get();
  if (!src) {
    Log::Error("AudioManager: no music source");
    return;
  }
  // With three tracks, 0 to 2 are valid; another number is logged and the current music goes on.
  if (i < 0 || i >= static_cast<int>(backMusic.size())) {
    Log::Error("AudioManager: no music track " + std::to_string(i));
    return;
  }
  Replay(src, backMusic[static_cast<size_t>(i)]);
}

void AudioManager::UnmuteMusic() {
  if (AudioSource* src = backMusicSource.get()) {
    src->volume = 1;
    src->mute = false;
  }
}

void AudioManager::MuteMusic() {
  if (AudioSource* src = backMusicSource.get()) {
    src->volume = 0;
    src->mute = true;
  }
}

void AudioManager::UnmuteSound() {
  AudioSource* jump = jumpSound.get();
  // The jump source gets its configured volume back; the others go to full volume, whatever they
  // had in the scene.
  for (AudioSource* s : EffectSources()) s->volume = s == jump ? jumpSoundVolume : 1.f;
  isSoundPlaying = true;
}

void AudioManager::MuteSound() {
  for (AudioSource* s : EffectSources()) s->volume = 0;
  isSoundPlaying = false;
}

void AudioManager::MuteAll() {
  MuteMusic();
  MuteSound();
}

// Undoes MuteAll except for a channel the user has stopped: with isMusicStopedByUser set and the
// other flag clear, only the effects come back.
void AudioManager::UnmuteAll() {
  if (!isMusicStopedByUser) UnmuteMusic();
  if (!isSoundStopedByUser) UnmuteSound();
}

// Tells whether music is switched on, judged by the volume; the exact comparison works because the
// two music switches write just 1 or 0. A track that has ended still gives true while its volume
// is 1.
bool AudioManager::IsMusicPlaying() const {
  AudioSource* src = backMusicSource.get();
  return src && src->volume == 1.f;
}

// Muted effects still play, at volume 0: timing stays the same whatever the switch says.
void AudioManager::PlayButtonSound() {
  if (AudioSource* s = buttonSound.get()) s->Play();
}
void AudioManager::PlayPerfectShot() {
  if (AudioSource* s = perfectShot.get()) s->Play();
}
void AudioManager::PlayNextStarPopupSound() {
  if (AudioSource* s = starPopup.get()) s->Play();
}
void AudioManager::PlayerDeath() {
  if (AudioSource* s = dieSound.get()) s->Play();
}
void AudioManager::PlayerScored(int) {
  if (AudioSource* s = starSound.get()) s->Play();
}
void AudioManager::PlayerJump() {
  if (AudioSource* s = jumpSound.get()) s->Play();
}
void AudioManager::PlayChainSound() {
  AudioSource* s = chain.get();
  // A hit while the chain sound is still running is ignored, unlike the other effects, which call
  // Play each time.
  if (s && !s->isPlaying()) s->Play();
}

// Takes the number of a debugSounds set as text and puts its clips on five sources, starting each
// at once. A bad number changes nothing.
void AudioManager::DebugChangeSounds(const std::string& id) {
  int set = 0;
  const char* b = id.data();
  const char* e = b + id.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  // Parsing has to reach the end of the trimmed text: " 2 " gives 2, while "2a" stops at the
  // letter and is refused, as is blank text.
  auto r = std::from_chars(b, e, set);
  if (b == e || r.ec != std::errc() || r.ptr != e) {
    Log::Error("AudioManager: sound set \"" + id + "\" is not a number");
    return;
  }
  if (set < 0 || set >= static_cast<int>(debugSounds.size())) {
    Log::Error("AudioManager: no sound set " + std::to_string(set));
    return;
  }
  const auto& clips = debugSounds[static_cast<size_t>(set)].sounds;
  // This order is the order of the clips in a set: 0 music, 1 death, 2 star, 3 jump, 4 chain.
  const Ref<AudioSource>* targets[] = {&backMusicSource, &dieSound, &starSound, &jumpSound, &chain};
  for (size_t k = 0; k < 5; ++k) {
    AudioSource* s = targets[k]->get();
    if (!s) continue;
    // A short set is applied as far as it goes. With three clips the music, death and star sources
    // change, while jump and chain are logged and keep their old clips.
    if (k >= clips.size()) {
      Log::Error("AudioManager: sound set " + std::to_string(set) + " has no sound " + std::to_string(k));
      continue;
    }
    Replay(s, clips[k]);
  }
}

}  // namespace zorbly
