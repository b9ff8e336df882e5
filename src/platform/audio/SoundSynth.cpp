#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/io/Json.h"
#include "platform/render/BandWorkers.h"

namespace zorbly {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxSeconds = 120;
constexpr size_t kMaxVoices = 8192;
constexpr double kPeakLimit = 0.8912509;  // -1 dB
constexpr double kSamplesToShare = 2e5;   // voice samples below which one thread does it all

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Envelope {
  double attack = 0.005, decay = 0.1, sustain = 0, release = 0.05;
};

struct VoiceSpec {
  Wave wave = Wave::Sine;
  double freq = 440, to = 0;  // to = 0: no sweep
  bool expSweep = true;
  double sweepTime = -1;      // < 0: over the whole voice
  double start = 0;
  double duration = -1;       // held time; < 0: attack + decay
  Envelope env;
  double volume = 1;
  double duty = 0.5;
  double vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
  double lowpass = 0;                        // Hz; 0 = none
  double pan = 0;
  uint32_t seed = 1;

  double held() const { return duration >= 0 ? duration : env.attack + env.decay; }
  double total() const { return held() + env.release; }
};

// Soft curves: the level falls fast at first and settles, as plucked and struck sounds do.
double EnvelopeAt(const Envelope& e, double held, double u) {
  auto ads = [&](double x) {
    if (x < e.attack) return e.attack > 0 ? x / e.attack : 1.0;
    x -= e.attack;
    if (x < e.decay) {
      double k = 1 - x / e.decay;
      return e.sustain + (1 - e.sustain) * k * k;
    }
    return e.sustain;
  };
  if (u < 0) return 0;
  if (u < held) return ads(u);
  double r = u - held;
  if (e.release <= 0 || r >= e.release) return 0;
  double k = 1 - r / e.release;
  return ads(held) * k * k;
}

// Removes the step of a hard edge (saw and square) so they do not alias into a hiss.
double PolyBlep(double t, double dt) {
  if (dt <= 0) return 0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

bool ReadNumberField(const Json& j, const char* key, double& out, double lo, double hi, std::string& err) {
  const Json* m = Member(j, key);
  if (!m) return true;
  if (!m->is_number()) {
    err = std::string("\"") + key + "\" must be a number";
    return false;
  }
  double v = m->get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    std::ostringstream s;
    s << "\"" << key << "\" must be within " << lo << " and " << hi;
    err = s.str();
    return false;
  }
  out = v;
  return true;
}

bool ReadEnvelope(const Json& j, Envelope& e, std::string& err) {
  const Json* m = Member(j, "envelope");
  if (!m) return true;
  if (!m->is_object()) {
    err = "\"envelope\" must be an object";
    return false;
  }
  return ReadNumberField(*m, "attack", e.attack, 0, 10, err) && ReadNumberField(*m, "decay", e.decay, 0, 30, err) &&
         ReadNumberField(*m, "sustain", e.sustain, 0, 1, err) && ReadNumberField(*m, "release", e.release, 0, 30, err);
}

// Fields shared by voices and sequence tracks.
bool ReadSound(const Json& j, VoiceSpec& v, std::string& err) {
  if (const Json* w = Member(j, "wave")) {
    std::string s = AsString(*w);
    if (s == "sine") v.wave = Wave::Sine;
    else if (s == "square") v.wave = Wave::Square;
    else if (s == "saw") v.wave = Wave::Saw;
    else if (s == "triangle") v.wave = Wave::Triangle;
    else if (s == "noise") v.wave = Wave::Noise;
    else {
      err = "unknown wave \"" + s + "\"";
      return false;
    }
  }
  if (const Json* s = Member(j, "sweep")) {
    std::string t = AsString(*s);
    if (t == "exp") v.expSweep = true;
    else if (t == "linear") v.expSweep = false;
    else {
      err = "\"sweep\" must be exp or linear";
      return false;
    }
  }
  double seed = v.seed;
  if (!ReadNumberField(j, "volume", v.volume, 0, 4, err) || !ReadNumberField(j, "duty", v.duty, 0.01, 0.99, err) ||
      !ReadNumberField(j, "lowpass", v.lowpass, 0, 22000, err) || !ReadNumberField(j, "pan", v.pan, -1, 1, err) ||
      !ReadNumberField(j, "sweepTime", v.sweepTime, 0, kMaxSeconds, err) ||
      !ReadNumberField(j, "seed", seed, 0, 4294967295.0, err) || !ReadEnvelope(j, v.env, err))
    return false;
  v.seed = static_cast<uint32_t>(seed);
  if (const Json* vib = Member(j, "vibrato")) {
    if (!vib->is_object()) {
      err = "\"vibrato\" must be an object";
      return false;
    }
    if (!ReadNumberField(*vib, "rate", v.vibratoRate, 0, 50, err) ||
        !ReadNumberField(*vib, "depth", v.vibratoDepth, 0, 12, err))
      return false;
  }
  return true;
}

bool ReadVoice(const Json& j, VoiceSpec& v, std::string& err) {
  if (!j.is_object()) {
    err = "a voice must be an object";
    return false;
  }
  if (!ReadSound(j, v, err)) return false;
  if (const Json* f = Member(j, "note"); f && f->is_string()) {
    v.freq = NoteFrequency(f->get<std::string>());
    if (v.freq <= 0) {
      err = "unknown note \"" + f->get<std::string>() + "\"";
      return false;
    }
  }
  return ReadNumberField(j, "freq", v.freq, 1, 20000, err) && ReadNumberField(j, "to", v.to, 1, 20000, err) &&
         ReadNumberField(j, "start", v.start, 0, kMaxSeconds, err) &&
         ReadNumberField(j, "duration", v.duration, 0, kMaxSeconds, err);
}

// Runs job(k, a, b) over at most `parts` even ranges [a, b) of [0, n) side by side; k numbers
// the range.
template <class Job>
void ForParts(size_t n, int parts, const Job& job) {
  const size_t p = std::clamp<size_t>(n, 1, static_cast<size_t>(std::max(parts, 1)));
  render::ForEachPart(static_cast<int>(p), [&](int k) {
    const size_t i = static_cast<size_t>(k);
    job(i, n * i / p, n * (i + 1) / p);
  });
}

// Adds one voice to the frames [lo, hi) of the mix (a looping clip's voices wrap round to its
// start). The voice is always run from its own start, so its samples come out the same whatever
// part of the clip is being filled.
void Render(const VoiceSpec& v, double* mix, int channels, long long frames, bool wrap, long long lo, long long hi) {
  const double sr = AudioClip::kFrequency;
  long long begin = std::llround(v.start * sr);
  long long count = static_cast<long long>(std::ceil(v.total() * sr));
  // Past this many samples the voice writes nothing more into [lo, hi).
  long long stop = count;
  if (!wrap || begin + count <= frames) {
    if (begin >= hi || std::min(begin + count, frames) <= lo) return;
    stop = std::min(count, hi - begin);
  } else if (begin < frames && begin + count - frames < frames) {
    // Wraps once: [begin, frames) then [0, begin + count - frames).
    const long long tail = begin + count - frames;
    if ((begin >= hi || frames <= lo) && (0 >= hi || tail <= lo)) return;
    if (tail <= lo || hi <= 0) stop = std::min(count, hi - begin);  // nothing to write after the wrap
    else stop = std::min(count, frames - begin + hi);
  }
  double held = v.held();
  double sweepTime = v.sweepTime >= 0 ? v.sweepTime : v.total();
  double phase = 0;
  double lp = 0;
  double lpA = v.lowpass > 0 ? 1 - std::exp(-kTwoPi * v.lowpass / sr) : 1;
  uint32_t rng = v.seed * 747796405u + 2891336453u;
  double gainL = 1, gainR = 1;
  if (channels == 2) {
    gainL = std::min(1.0, 1 - v.pan);
    gainR = std::min(1.0, 1 + v.pan);
  }
  for (long long i = 0; i < stop; ++i) {
    long long at = begin + i;
    if (at >= frames) {
      if (!wrap || frames <= 0) break;
      at %= frames;
    }
    const bool write = at >= lo && at < hi;
    double u = i / sr;
    double f = v.freq;
    if (v.to > 0) {
      double x = sweepTime > 0 ? std::min(1.0, u / sweepTime) : 1;
      f = v.expSweep ? v.freq * std::pow(v.to / v.freq, x) : v.freq + (v.to - v.freq) * x;
    }
    if (v.vibratoRate > 0 && v.vibratoDepth > 0)
      f *= std::pow(2.0, v.vibratoDepth / 12 * std::sin(kTwoPi * v.vibratoRate * u));
    double dt = f / sr;
    double s = 0;
    switch (v.wave) {
      case Wave::Sine: s = std::sin(kTwoPi * phase); break;
      case Wave::Triangle: s = 1 - 4 * std::fabs(phase - 0.5); break;
      case Wave::Saw: s = 2 * phase - 1 - PolyBlep(phase, dt); break;
      case Wave::Square: {
        s = phase < v.duty ? 1 : -1;
        s += PolyBlep(phase, dt);
        const double t = phase + 1 - v.duty;  // in [0, 2): taking 1 off is exact, as fmod is
        s -= PolyBlep(t < 1 ? t : t < 2 ? t - 1 : std::fmod(t, 1.0), dt);
        break;
      }
      case Wave::Noise:
        rng = rng * 1664525u + 1013904223u;
        s = static_cast<double>(rng >> 8) / static_cast<double>(1u << 23) - 1;
        break;
    }
    phase += dt;
    if (phase >= 1) phase -= std::floor(phase);  // once a cycle; the same as always taking the floor
    lp += lpA * (s - lp);
    if (!write) continue;
    double out = lp * EnvelopeAt(v.env, held, u) * v.volume;
    if (channels == 2) {
      mix[static_cast<size_t>(at) * 2] += out * gainL;
      mix[static_cast<size_t>(at) * 2 + 1] += out * gainR;
    } else {
      mix[static_cast<size_t>(at)] += out;
    }
  }
}

// "C4", "C4+E4+G4" (a chord), "-" or "r" (a rest), "x" (a hit at the track's own frequency).
bool ParseNotePitches(std::string_view text, double trackFreq, std::vector<double>& out) {
  out.clear();
  if (text == "-" || text == "r" || text == "rest") return true;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t plus = text.find('+', pos);
    std::string_view part = text.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos);
    double f = part == "x" ? trackFreq : NoteFrequency(part);
    if (f <= 0) return false;
    out.push_back(f);
    if (plus == std::string_view::npos) break;
    pos = plus + 1;
  }
  return true;
}

// "echo": a feedback delay that gives dry synth voices some room. A looping clip's echoes wrap
// round to its start, so the loop stays seamless.
void ApplyEcho(double* mix, int channels, long long frames, double delay, double feedback, double wet, bool wrap,
               int parts) {
  const long long d = std::llround(delay * AudioClip::kFrequency);
  if (d <= 0 || frames <= 0 || wet <= 0) return;
  const size_t size = static_cast<size_t>(frames) * channels;
  // echo[i] = mix[i - d] + feedback * echo[i - d], starting from silence; cleared in parts.
  std::unique_ptr<double[]> echoBuf(new double[size]);
  double* echo = echoBuf.get();
  ForParts(size, parts, [&](size_t, size_t a, size_t b) { std::fill(echo + a, echo + b, 0.0); });
  // Each pass carries the echoes once more across the loop point: two passes, plus one for
  // every time an audible tail (repeats down to -60 dB) spans the whole clip.
  int passes = 1;
  long long tail = frames;  // how far a later pass has to go before its changes are inaudible
  if (wrap) {
    double repeats = feedback > 0 ? std::ceil(std::log(1e-3) / std::log(feedback)) : 1;
    passes = std::min(12, 2 + static_cast<int>(repeats * d / static_cast<double>(frames)));
    tail = std::min(frames, static_cast<long long>(repeats + 1) * d);
  }
  for (int pass = 0; pass < passes; ++pass) {
    const long long end = pass == 0 ? frames : tail;
    // The first `d` frames echo the loop's end (from the pass before), when it loops.
    for (long long i = 0; wrap && i < std::min(d, end); ++i) {
      const long long src = (((i - d) % frames) + frames) % frames;
      for (int c = 0; c < channels; ++c) {
        size_t to = static_cast<size_t>(i) * channels + c, from = static_cast<size_t>(src) * channels + c;
        echo[to] = mix[from] + feedback * echo[from];
      }
    }
    // The rest, `d` frames at a time: each stretch reads only the one before it, already done,
    // so the same sums come out as frame by frame. A sample only depends on the ones a whole
    // number of stretches before it, so the parts take a range of places within every stretch.
    const size_t width = static_cast<size_t>(d) * channels;
    ForParts(width, parts, [&](size_t, size_t a, size_t b) {
      for (long long i0 = d; i0 < end; i0 += d) {
        const size_t n = std::min(b, static_cast<size_t>(std::min(end, i0 + d) - i0) * channels);
        const double* __restrict dry = mix + static_cast<size_t>(i0 - d) * channels;
        const double* __restrict back = echo + static_cast<size_t>(i0 - d) * channels;
        double* __restrict out = echo + static_cast<size_t>(i0) * channels;
        for (size_t k = a; k < n; ++k) out[k] = dry[k] + feedback * back[k];
      }
    });
  }
  ForParts(size, parts, [&](size_t, size_t a, size_t b) {
    for (size_t k = a; k < b; ++k) mix[k] += wet * echo[k];
  });
}

}  // namespace

double NoteFrequency(std::string_view note) {
  if (note.empty()) return 0;
  if (std::isdigit(static_cast<unsigned char>(note[0]))) {
    char* end = nullptr;
    std::string s(note);
    long midi = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || midi < 0 || midi > 127) return 0;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  }
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
  if (letter < 'A' || letter > 'G') return 0;
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  if (i < note.size() && (note[i] == '#' || note[i] == 'b')) {
    semi += note[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i >= note.size()) return 0;
  bool neg = note[i] == '-';
  if (neg) ++i;
  if (i + 1 != note.size() || !std::isdigit(static_cast<unsigned char>(note[i]))) return 0;
  int octave = (note[i] - '0') * (neg ? -1 : 1);
  int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

AudioClipPtr SynthesizeRecipe(const Json& r, const std::string& name, std::string* error) {
  return SynthesizeRecipeInParts(r, name, error, 0);
}

AudioClipPtr SynthesizeRecipeInParts(const Json& r, const std::string& name, std::string* error, int parts) {
  std::string err;
  auto fail = [&](const std::string& m) -> AudioClipPtr {
    if (error) *error = m;
    return nullptr;
  };
  if (!r.is_object()) return fail("a recipe must be a JSON object");
  double volume = 1, channelsD = 1, length = -1;
  if (!ReadNumberField(r, "volume", volume, 0, 4, err) || !ReadNumberField(r, "channels", channelsD, 1, 2, err) ||
      !ReadNumberField(r, "length", length, 0, kMaxSeconds, err))
    return fail(err);
  int channels = static_cast<int>(channelsD);
  if (channels != 1 && channels != 2) return fail("\"channels\" must be 1 or 2");

  std::vector<VoiceSpec> voices;
  if (const Json* vs = Member(r, "voices")) {
    if (!vs->is_array()) return fail("\"voices\" must be a list");
    for (size_t i = 0; i < vs->size(); ++i) {
      VoiceSpec v;
      if (!ReadVoice((*vs)[i], v, err)) return fail("voice " + std::to_string(i) + ": " + err);
      voices.push_back(v);
    }
  }
  bool loop = false;
  double loopLength = -1;
  if (const Json* seq = Member(r, "sequence")) {
    if (!seq->is_object()) return fail("\"sequence\" must be an object");
    double tempo = 120, beats = -1;
    if (!ReadNumberField(*seq, "tempo", tempo, 20, 400, err) || !ReadNumberField(*seq, "beats", beats, 0, 4096, err))
      return fail("sequence: " + err);
    if (const Json* l = Member(*seq, "loop")) loop = AsBool(*l);
    double beat = 60.0 / tempo;
    const Json* tracks = Member(*seq, "tracks");
    if (!tracks || !tracks->is_array()) return fail("sequence: \"tracks\" must be a list");
    double longest = 0;
    for (size_t ti = 0; ti < tracks->size(); ++ti) {
      const Json& tj = (*tracks)[ti];
      std::string where = "track " + std::to_string(ti) + ": ";
      VoiceSpec base;
      base.env = {0.01, 0.15, 0.5, 0.1};
      double gate = 0.9;
      if (!ReadSound(tj, base, err) || !ReadNumberField(tj, "freq", base.freq, 1, 20000, err) ||
          !ReadNumberField(tj, "gate", gate, 0.01, 4, err))
        return fail(where + err);
      double sweepRatio = 0;
      if (!ReadNumberField(tj, "sweepRatio", sweepRatio, 0.01, 16, err)) return fail(where + err);
      const Json* notes = Member(tj, "notes");
      if (!notes || !notes->is_array()) return fail(where + "\"notes\" must be a list");
      double at = 0;
      std::vector<double> pitches;
      for (auto& n : *notes) {
        if (!n.is_array() || n.size() < 2 || !n[0].is_string() || !n[1].is_number())
          return fail(where + "a note is [\"C4\", beats] or [\"C4\", beats, volume]");
        double len = n[1].get<double>();
        if (!std::isfinite(len) || len <= 0 || len > 1024) return fail(where + "a note lasts more than 0 beats");
        if (!ParseNotePitches(n[0].get<std::string>(), base.freq, pitches))
          return fail(where + "unknown note \"" + n[0].get<std::string>() + "\"");
        double vel = n.size() > 2 ? AsDouble(n[2], 1) : 1;
        for (double f : pitches) {
          VoiceSpec v = base;
          v.freq = f;
          if (sweepRatio > 0) v.to = f * sweepRatio;
          v.start = at * beat;
          v.duration = len * beat * gate;
          v.volume = base.volume * std::clamp(vel, 0.0, 2.0);
          v.seed = base.seed + static_cast<uint32_t>(voices.size());
          voices.push_back(v);
          if (voices.size() > kMaxVoices) return fail("too many notes");
        }
        at += len;
      }
      longest = std::max(longest, at);
    }
    loopLength = (beats > 0 ? beats : longest) * beat;
  }
  if (voices.size() > kMaxVoices) return fail("too many voices");
  double echoDelay = 0, echoFeedback = 0, echoMix = 0;
  if (const Json* e = Member(r, "echo")) {
    if (!e->is_object()) return fail("\"echo\" must be an object");
    echoDelay = 0.25;
    echoFeedback = 0.3;
    echoMix = 0.3;
    if (!ReadNumberField(*e, "delay", echoDelay, 0.01, 2, err) ||
        !ReadNumberField(*e, "feedback", echoFeedback, 0, 0.9, err) || !ReadNumberField(*e, "mix", echoMix, 0, 1, err))
      return fail("echo: " + err);
  }

  double total = 0;
  if (length >= 0) total = length;
  else if (loop && loopLength > 0) total = loopLength;
  else
    for (auto& v : voices) total = std::max(total, v.start + v.total());
  // A one-shot with an echo rings on until the repeats are below -40 dB (at most 3 s more).
  if (length < 0 && !(loop && loopLength > 0) && echoMix > 0 && echoDelay > 0) {
    double repeats = echoFeedback > 0 ? std::ceil(std::log(0.01 / echoMix) / std::log(echoFeedback)) : 1;
    total += std::min(3.0, echoDelay * std::max(1.0, repeats));
  }
  if (total > kMaxSeconds) return fail("longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s");
  long long frames = std::llround(total * AudioClip::kFrequency);

  // A long recipe (the music) is made in slices side by side: each slice clears its part of the
  // mix and adds all voices in their order, so each sample is summed exactly as it would be in
  // one pass. The echo and the finishing steps are shared out the same way.
  const size_t size = static_cast<size_t>(frames) * channels;
  std::unique_ptr<double[]> mixBuf(new double[size]);
  double* mix = mixBuf.get();
  double work = 0;
  for (auto& v : voices) work += v.total();
  if (parts <= 0) parts = work * AudioClip::kFrequency > kSamplesToShare ? render::BandThreads() : 1;
  ForParts(static_cast<size_t>(frames), parts, [&](size_t, size_t lo, size_t hi) {
    std::fill(mix + lo * channels, mix + hi * channels, 0.0);
    for (auto& v : voices)
      Render(v, mix, channels, frames, loop, static_cast<long long>(lo), static_cast<long long>(hi));
  });
  if (echoMix > 0) ApplyEcho(mix, channels, frames, echoDelay, echoFeedback, echoMix, loop, parts);

  std::vector<double> peaks(static_cast<size_t>(std::max(parts, 1)), 0.0);
  ForParts(size, parts, [&](size_t k, size_t a, size_t b) {
    double peak = 0;
    for (size_t i = a; i < b; ++i) {
      mix[i] *= volume;
      peak = std::max(peak, std::fabs(mix[i]));
    }
    peaks[k] = peak;
  });
  double peak = *std::max_element(peaks.begin(), peaks.end());
  double gain = peak > kPeakLimit ? kPeakLimit / peak : 1;
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->channels = channels;
  clip->samples.resize(size);
  float* out = clip->samples.data();
  ForParts(size, parts, [&](size_t, size_t a, size_t b) {
    for (size_t i = a; i < b; ++i) out[i] = static_cast<float>(mix[i] * gain);
  });
  return clip;
}

AudioClipPtr SynthesizeRecipeText(std::string_view text, const std::string& name, std::string* error) {
  std::string perr;
  auto j = ParseJson(text, &perr);
  if (!j) {
    if (error) *error = "not JSON: " + perr;
    return nullptr;
  }
  return SynthesizeRecipe(*j, name, error);
}

}  // namespace zorbly
