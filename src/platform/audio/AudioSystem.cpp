/*
 * Keeps a list of voices whose clocks run on frame time, and mirrors them onto SDL_mixer channels
 * when a device is open. StartVoice adds a voice and makes sure an engine hook calls Advance in
 * the Events phase. Advance moves the clocks, wraps loops and ends voices, so the clock decides
 * when a sound is over, not the channel. Stopped voices are marked dead and erased later by
 * Advance or Sweep. The calls share one State without a lock, so they must come from one thread.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/time/Time.h"

namespace zorbly {

namespace {

// Slack for rounding when frame times are added up: a 0.5 s clip at 0.4999995 s counts as finished
// instead of living one more frame.
constexpr double kEndEpsilon = 1e-6;

// Erasing a voice releases nothing on the device, so HaltOnDevice must run first, or an owned
// chunk leaks and its channel plays on.
struct Voice {
  int id = 0;
  AudioClipPtr clip;
  AudioSystem::VoiceParams p;
  std::weak_ptr<ObjectHandle> owner;
  // Tells a voice started without an owner from one whose owner has died; owner.lock() gives null
  // for both.
  bool hasOwner = false;
  double time = 0;
  bool paused = false;
  bool dead = false;
  int channel = -1;
  Mix_Chunk* chunk = nullptr;
  bool ownsChunk = false;
};

struct ChunkEntry {
  std::weak_ptr<const AudioClip> clip;
  Mix_Chunk* chunk = nullptr;
};

struct State {
  bool open = false;
  bool device = false;
  float master = 1;
  // Starts at 1 because 0 means no voice. Close does not reset it, so an id kept from before
  // cannot match a newer voice.
  int nextId = 1;
  std::vector<Voice> voices;
  std::map<const AudioClip*, ChunkEntry> chunks;
  std::map<std::string, AudioSystem::PlayCount> played;
};

State& S() {
  static State s;
  return s;
}

// Engine::Reset drops every hook; the token dies with ours, which tells us to add it again.
std::weak_ptr<int> gHookToken;

void EnsureHook();

bool OwnerGone(const Voice& v) {
  if (!v.hasOwner) return false;
  auto h = v.owner.lock();
  return !h || !h->ptr;
}

// Volume 0.5 under master 0.5 gives 0.25 of MIX_MAX_VOLUME (128), which is 32.
int ChannelVolume(const Voice& v) {
  double vol = std::clamp(static_cast<double>(v.p.volume), 0.0, 1.0) * std::clamp(S().master, 0.f, 1.f);
  return static_cast<int>(std::lround(vol * MIX_MAX_VOLUME));
}

// A 16-bit WAV image of `frames` frames, so SDL_mixer converts it to the device's format.
Mix_Chunk* MakeChunk(const float* samples, long long frames, int channels) {
  if (frames <= 0) return nullptr;
  Uint32 dataBytes = static_cast<Uint32>(frames * channels * 2);
  // The 44-byte header is put together on its own, then the samples follow it.
  Uint8 header[44] = {};
  // Shifting writes the low byte first, as WAV needs, whatever the byte order of the host.
  auto put32 = [&](size_t at, Uint32 v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<Uint8>(v >> (8 * i));
  };
  auto put16 = [&](size_t at, Uint16 v) {
    header[at] = static_cast<Uint8>(v);
    header[at + 1] = static_cast<Uint8>(v >> 8);
  };
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: two stereo frames make 8 data bytes, so this holds
  // 44 and the whole image is 52 bytes.
  put32(4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, static_cast<Uint16>(channels));
  put32(24, AudioClip::kFrequency);
  put32(28, AudioClip::kFrequency * channels * 2);
  put16(32, static_cast<Uint16>(channels * 2));
  put16(34, 16);
  std::memcpy(header + 36, "data", 4);
  put32(40, dataBytes);
  std::vector<Uint8> wav(header, header + sizeof header);
  wav.resize(sizeof header + static_cast<size_t>(frames) * channels * 2);
  auto putSample = [&](size_t at, Uint16 v) {
    wav[at] = static_cast<Uint8>(v);
    wav[at + 1] = static_cast<Uint8>(v >> 8);
  };
  for (long long i = 0; i < frames * channels; ++i) {
    float s = std::clamp(samples[i], -1.f, 1.f);
    putSample(44 + static_cast<size_t>(i) * 2, static_cast<Uint16>(static_cast<Sint16>(std::lround(s * 32767.f))));
  }
  // The final 1 has SDL_mixer close the reader. The chunk keeps its own converted audio, so wav
  // may go when the function returns.
  Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!c) Log::Error(std::string("audio: cannot make a mixer chunk: ") + Mix_GetError());
  return c;
}

// The cache is keyed by address, and a new clip may be allocated where a dead one was, so expired
// entries must go before the look-up or the old sound would be found. A voice holds its clip,
// which keeps the chunk it plays from expiring.
Mix_Chunk* SharedChunk(const AudioClipPtr& clip) {
  auto& chunks = S().chunks;
  for (auto it = chunks.begin(); it != chunks.end();) {  // clips that are gone free theirs
    if (it->second.clip.expired()) {
      Mix_FreeChunk(it->second.chunk);
      it = chunks.erase(it);
    } else {
      ++it;
    }
  }
  auto it = chunks.find(clip.get());
  if (it != chunks.end()) return it->second.chunk;
  Mix_Chunk* c = MakeChunk(clip->samples.data(), clip->frames(), clip->channels);
  if (c) chunks[clip.get()] = {clip, c};
  return c;
}

void PlayOnDevice(Voice& v) {
  if (!S().device) return;
  const AudioClip& c = *v.clip;
  if (v.p.pitch == 1 && v.time <= 0) {
    v.chunk = SharedChunk(v.clip);
    v.ownsChunk = false;
  } else {
    // SDL_mixer has no rate control: resample from where the voice is.
    long long startFrame = static_cast<long long>(v.time * c.frequency);
    double step = v.p.pitch;
    // At pitch 2 from 0.5 s, a 44100-frame clip has 22050 frames left and gives 11025 to play.
    // Pitch is clamped to at least 0.05 when it is stored, so step is never 0.
    long long outFrames = static_cast<long long>((c.frames() - startFrame) / step);
    std::vector<float> buf(static_cast<size_t>(std::max(0LL, outFrames)) * c.channels);
    for (long long i = 0; i < outFrames; ++i) {
      double src = startFrame + i * step;
      long long i0 = static_cast<long long>(src);
      // The last frame has no right-hand neighbour and is blended with itself.
      long long i1 = std::min(i0 + 1, c.frames() - 1);
      float k = static_cast<float>(src - i0);
      for (int ch = 0; ch < c.channels; ++ch)
        buf[static_cast<size_t>(i * c.channels + ch)] =
            c.samples[static_cast<size_t>(i0 * c.channels + ch)] * (1 - k) +
            c.samples[static_cast<size_t>(i1 * c.channels + ch)] * k;
    }
    v.chunk = MakeChunk(buf.data(), outFrames, c.channels);
    v.ownsChunk = v.chunk != nullptr;
  }
  if (!v.chunk) return;
  v.channel = Mix_PlayChannel(-1, v.chunk, v.p.loop ? -1 : 0);
  // The voice is kept without a channel: its clock runs on and it ends on time, unheard.
  if (v.channel < 0) {
    Log::Info("audio: no free channel for \"" + c.name + "\"");
    return;
  }
  Mix_Volume(v.channel, ChannelVolume(v));
  if (v.paused) Mix_Pause(v.channel);
}

// SDL_mixer may hand a finished voice's channel to another sound, so the stored number is used
// only while the channel still reports this voice's chunk.
bool OnItsChannel(const Voice& v) {
  return S().device && v.channel >= 0 && v.chunk && Mix_GetChunk(v.channel) == v.chunk;
}

void HaltOnDevice(Voice& v) {
  if (!S().device) return;
  if (OnItsChannel(v) && Mix_Playing(v.channel)) Mix_HaltChannel(v.channel);
  // Freed after the halt, so the channel is no longer reading it. Shared chunks stay in the cache
  // for the next voice.
  if (v.ownsChunk && v.chunk) Mix_FreeChunk(v.chunk);
  v.chunk = nullptr;
  v.ownsChunk = false;
  v.channel = -1;
}

// The pointer leads into the voices vector, so it must not be kept across a StartVoice, Sweep or
// Advance.
Voice* Find(int id) {
  for (auto& v : S().voices)
    if (v.id == id && !v.dead) return &v;
  return nullptr;
}

void Sweep() {
  auto& vs = S().voices;
  for (auto& v : vs)
    if (!v.dead && OwnerGone(v)) {
      HaltOnDevice(v);
      v.dead = true;
    }
  vs.erase(std::remove_if(vs.begin(), vs.end(), [](const Voice& v) { return v.dead; }), vs.end());
}

void StopAll() {
  for (auto& v : S().voices) HaltOnDevice(v);
  S().voices.clear();
}

void EnsureHook() {
  if (!gHookToken.expired()) return;
  Sweep();  // after a reset, sources of the old scene are gone
  auto token = std::make_shared<int>(0);
  gHookToken = token;
  Engine::Instance().AddHook(EnginePhase::Events, [token] { AudioSystem::Advance(Time::unscaledDeltaTime); });
}

}  // namespace

bool AudioSystem::Open() {
  State& s = S();
  if (s.open) return s.device;
  // Set before anything can fail, so a failed attempt is remembered: later calls return false
  // without trying again until Close.
  s.open = true;
  s.device = false;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0) {
    Log::Info("audio: headless mixer (dummy driver)");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(std::string("audio: no audio (") + SDL_GetError() + "), headless mixer");
    return false;
  }
  if (Mix_OpenAudio(AudioClip::kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Info(std::string("audio: no device (") + Mix_GetError() + "), headless mixer");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  s.device = true;
  Log::Info("audio: device open");
  // Voices that began before the device opened carry on silently until they end.
  return true;
}

void AudioSystem::OpenHeadless() {
  Close();
  // With open set and no device, a later Open returns false instead of looking for one.
  S().open = true;
}

void AudioSystem::Close() {
  State& s = S();
  // Comes first because HaltOnDevice does nothing once device is false, and the chunks below must
  // not be playing when they are freed.
  StopAll();
  if (s.device) {
    for (auto& e : s.chunks) Mix_FreeChunk(e.second.chunk);
    s.chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.device = false;
  s.open = false;
  s.played.clear();
}

std::map<std::string, AudioSystem::PlayCount> AudioSystem::PlayCounts() { return S().played; }

bool AudioSystem::hasDevice() { return S().device; }

float AudioSystem::masterVolume() { return S().master; }

void AudioSystem::SetMasterVolume(float v) {
  S().master = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f;
  for (auto& voice : S().voices)
    if (OnItsChannel(voice)) Mix_Volume(voice.channel, ChannelVolume(voice));
}

int AudioSystem::activeVoices() {
  Sweep();
  return static_cast<int>(S().voices.size());
}

int AudioSystem::StartVoice(const AudioClipPtr& clip, const VoiceParams& p, const Object* owner) {
  if (!clip || clip->frames() <= 0) return 0;
  EnsureHook();
  Voice v;
  v.id = S().nextId++;
  v.clip = clip;
  v.p = p;
  v.p.volume = std::isfinite(p.volume) ? std::clamp(p.volume, 0.f, 1.f) : 1.f;
  v.p.pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.05f, 3.f) : 1.f;
  // A start past the end is pulled back to the clip's length, so a voice that does not loop ends
  // at the next Advance that finds it unpaused.
  v.time = std::isfinite(p.startTime) ? std::clamp(p.startTime, 0.0, static_cast<double>(clip->length())) : 0;
  if (owner) {
    v.owner = owner->handle();
    v.hasOwner = true;
  }
  AudioSystem::PlayCount& count = S().played[clip->name];
  ++count.started;
  // Looks at the voice's own volume only, so a sound started under a master volume of 0 still
  // counts.
  if (v.p.volume > 0) ++count.audible;
  PlayOnDevice(v);
  S().voices.push_back(std::move(v));
  return S().voices.back().id;
}

void AudioSystem::StopVoice(int id) {
  if (Voice* v = Find(id)) {
    HaltOnDevice(*v);
    // Only marked, so the other voices keep their places in the vector; Find skips it from now on.
    v->dead = true;
  }
}

void AudioSystem::SetVoicePaused(int id, bool paused) {
  Voice* v = Find(id);
  if (!v || v->paused == paused) return;
  v->paused = paused;
  if (OnItsChannel(*v)) paused ? Mix_Pause(v->channel) : Mix_Resume(v->channel);
}

// Only volume reaches a playing channel. Pitch and loop change the clock, while the channel keeps
// the chunk and loop count it began with; if loop is switched off, Advance halts the channel when
// the clock reaches the end.
void AudioSystem::SetVoiceParams(int id, float volume, float pitch, bool loop) {
  Voice* v = Find(id);
  if (!v) return;
  float vol = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 1.f;
  v->p.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 3.f) : 1.f;
  v->p.loop = loop;
  if (vol != v->p.volume) {
    v->p.volume = vol;
    if (OnItsChannel(*v)) Mix_Volume(v->channel, ChannelVolume(*v));
  }
}

bool AudioSystem::IsVoiceActive(int id) {
  Voice* v = Find(id);
  // An owner can die between frames, so the voice is ended here without waiting for Advance.
  if (v && OwnerGone(*v)) {
    HaltOnDevice(*v);
    v->dead = true;
    return false;
  }
  return v != nullptr;
}

bool AudioSystem::IsVoicePaused(int id) {
  Voice* v = Find(id);
  return v && v->paused;
}

double AudioSystem::VoiceTime(int id) {
  Voice* v = Find(id);
  return v ? v->time : 0;
}

void AudioSystem::Advance(double seconds) {
  // Written as a negation so that NaN becomes 0 too. A pass of 0 seconds still ends voices whose
  // owner is gone.
  if (!(seconds > 0)) seconds = 0;
  for (auto& v : S().voices) {
    if (v.dead) continue;
    if (OwnerGone(v)) {
      HaltOnDevice(v);
      v.dead = true;
      continue;
    }
    if (v.paused) continue;
    double len = v.clip->length();
    v.time += seconds * v.p.pitch;
    if (v.time + kEndEpsilon < len) continue;
    if (v.p.loop && len > 0) {
      // A long frame may cover several rounds: 1.2 s into a 0.5 s clip becomes 0.2 s.
      v.time = std::fmod(v.time, len);
      // A sound that was made looping while it played ran out on the device: start it again.
      if (S().device && !(OnItsChannel(v) && Mix_Playing(v.channel))) {
        HaltOnDevice(v);
        double keep = v.time;
        // PlayOnDevice builds its chunk from v.time, and a looping channel repeats that whole
        // chunk, so it must start at 0 to hold the full clip. The clock gets its own value back
        // afterwards.
        v.time = 0;
        PlayOnDevice(v);
        v.time = keep;
      }
    } else {
      HaltOnDevice(v);
      v.dead = true;
    }
  }
  auto& vs = S().voices;
  // Erased after the loop, since erasing inside it would invalidate the iteration.
  vs.erase(std::remove_if(vs.begin(), vs.end(), [](const Voice& v) { return v.dead; }), vs.end());
}

}  // namespace zorbly
