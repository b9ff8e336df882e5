/*
 * Produces sound clips from JSON recipes or WAV files and caches them by asset name. Load reduces
 * a name to one key, looks for a recipe under it and then for a WAV, and logs a failure as a null
 * clip. WAV data is converted once on loading, so the samples are floats at the clip's fixed
 * frequency in one or two channels.
 */
#include "platform/audio/AudioClip.h"

#include "platform/io/AssetCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/audio/SoundSynth.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"

namespace zorbly {

// Returns 0 for a clip without samples.
float AudioClip::Peak() const {
  float p = 0;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

namespace {

AssetCache<AudioClipPtr>& Cache() {
  static AssetCache<AudioClipPtr> cache;
  return cache;
}

// "jump", "jump.wav" and "audio/jump.json" all become "audio/jump", so a recipe and a WAV of the
// same name share one cache entry.
std::string AudioAssetName(std::string_view name) {
  std::string n(name);
  if (n.rfind("audio/", 0) != 0) n = "audio/" + n;
  for (const char* ext : {".json", ".wav"}) {
    size_t l = std::char_traits<char>::length(ext);
    if (n.size() > l && n.compare(n.size() - l, l, ext) == 0) n.resize(n.size() - l);
  }
  return n;
}

// Any WAV SDL reads, converted to our float format at 44.1 kHz (stereo kept, more mixed down).
AudioClipPtr LoadWav(const std::string& path, const std::string& name) {
  SDL_AudioSpec wav;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path.c_str(), &wav, &buf, &len)) {
    Log::Error("audio clip \"" + name + "\": " + SDL_GetError());
    return nullptr;
  }
  int outChannels = wav.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, static_cast<Uint8>(outChannels),
                        AudioClip::kFrequency) < 0) {
    Log::Error("audio clip \"" + name + "\": cannot convert (" + SDL_GetError() + ")");
    SDL_FreeWAV(buf);
    return nullptr;
  }
  // SDL converts in place and may need more room than the input on the way: 1000 bytes with a
  // len_mult of 8 need a buffer of 8000.
  std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
  SDL_memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    Log::Error("audio clip \"" + name + "\": cannot convert (" + SDL_GetError() + ")");
    return nullptr;
  }
  // len_cvt is filled in by the conversion, so when none was needed the input length is the size
  // to use.
  int outBytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->channels = outChannels;
  clip->samples.resize(static_cast<size_t>(outBytes) / sizeof(float));
  SDL_memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
  // Test for finite values first, since clamp lets NaN through. 1.2 becomes 1, while NaN and
  // infinities become silence.
  for (float& s : clip->samples) s = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
  return clip;
}

}  // namespace

namespace AudioClips {

AudioClipPtr Load(std::string_view name) {
  std::string key = AudioAssetName(name);
  return Cache().GetOrLoad(key, [&]() -> AudioClipPtr {
    // Drops the "audio/" prefix, six characters that AudioAssetName guarantees.
    std::string shortName = key.substr(6);
    // A recipe wins over a WAV of the same name, and a broken recipe returns null without trying
    // the WAV.
    if (auto recipe = Resources::ResolvePath(key, {".json"})) {
      auto text = Resources::ReadFile(*recipe);
      std::string err;
      AudioClipPtr clip = text ? SynthesizeRecipeText(*text, shortName, &err) : nullptr;
      if (!clip) Log::Error("sound recipe \"" + key + "\": " + (text ? err : std::string("cannot be read")));
      return clip;
    }
    if (auto wav = Resources::ResolvePath(key, {".wav"})) return LoadWav(*wav, shortName);
    Log::Error("audio clip \"" + key + "\" not found");
    return nullptr;
  });
}

// Counts listed files that load, not distinct clips: if jump.json and jump.wav are both listed,
// they add 2 for one cached clip. A bad file is passed over and the rest still load.
int PreloadAll() {
  int n = 0;
  for (auto& f : Resources::ListFiles("audio", {".json", ".wav"}))
    if (Load(f)) ++n;
  return n;
}

void Add(const std::string& name, AudioClipPtr clip) { Cache().Put(AudioAssetName(name), std::move(clip)); }

void Clear() { Cache().Clear(); }

}  // namespace AudioClips

// An object with "voices" or "sequence" counts as an inline recipe and is synthesised directly,
// without the name cache.
bool FieldCodec<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v, LoadContext& ctx) {
  static const AssetFieldReader<AudioClipPtr> reader{
      "clip", "audio clip", "sound recipe", "{\"clip\": \"audio/NAME\"}, an inline recipe or null",
      [](const Json& x) { return Member(x, "voices") || Member(x, "sequence"); },
      [](const Json& x, std::string* err) { return SynthesizeRecipe(x, "inline", err); },
      [](std::string_view n) { return AudioClips::Load(n); }};
  return reader.Read(j, v, ctx);
}

}  // namespace zorbly
