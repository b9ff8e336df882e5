#pragma once
// Sound data: float samples at 44.1 kHz, mono or stereo, synthesised from JSON recipes
// (assets/audio/NAME.json, see SoundSynth.h) or loaded from WAV files (assets/audio/NAME.wav).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class AudioClip {
 public:
  static constexpr int kFrequency = 44100;

  std::string name;
  int frequency = kFrequency;
  int channels = 1;            // 1 or 2
  std::vector<float> samples;  // interleaved, within -1..1

  long long frames() const { return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0; }
  float length() const { return frequency > 0 ? static_cast<float>(frames()) / frequency : 0.f; }
  float Peak() const;  // largest absolute sample
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Clips by asset name ("audio/jump", or "jump" meaning the same): the recipe is synthesised
// (or the WAV read) at first use and cached.
namespace AudioClips {
AudioClipPtr Load(std::string_view name);  // nullptr (logged) when missing or bad
// Synthesises every recipe in assets/audio/ now, so the first play does not pay for it.
int PreloadAll();
void Add(const std::string& name, AudioClipPtr clip);
void Clear();
}  // namespace AudioClips

// Scene data: {"clip": "audio/NAME"}, "audio/NAME", an inline recipe object, or null.
template <>
struct FieldCodec<AudioClipPtr> {
  static constexpr bool kHasRefs = false;
  static bool Read(const Json& j, AudioClipPtr& v, LoadContext& ctx);
};

}  // namespace zorbly
