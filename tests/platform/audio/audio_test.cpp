/*
 * Checks playback and synthesis without needing a sound device. The playback tests step the engine
 * by frames, 60 a second, and the headless mixer moves each voice's clock on, so a half-second
 * clip ends on frame 30. The synthesis tests turn JSON recipes into samples and check length,
 * level and exact values, including that filling a clip in several parts changes nothing. The
 * shipped recipes are loaded from the assets folder and held to limits on length and loudness.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSynth.h"
#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/time/Time.h"

namespace zorbly {
namespace {

// Returns a value, so ASSERT can't be used here: a refused recipe is recorded as a failure and
// null is returned.
AudioClipPtr Recipe(const char* json) {
  std::string err;
  auto c = SynthesizeRecipeText(json, "test", &err);
  EXPECT_TRUE(c) << err;
  return c;
}

// Exactly half a second.
constexpr const char* kHalfSecond = R"({"length": 0.5, "voices": [{"wave": "sine", "freq": 440}]})";

// Each test gets an empty scene and the headless mixer. Teardown goes from users to what they use:
// the engine first, then the audio system, then the loaded clips.
struct AudioTest : ::testing::Test {
  Scene* sc = nullptr;
  void SetUp() override {
    Engine::Instance().Reset();
    auto s = std::make_unique<Scene>("t");
    sc = s.get();
    Engine::Instance().SetScene(std::move(s));
    AudioSystem::OpenHeadless();
  }
  void TearDown() override {
    Engine::Instance().Reset();
    AudioSystem::Close();
    AudioClips::Clear();
  }
  // Autoplay is switched off before the clip is set, so nothing sounds until the test asks and the
  // voice counts start from 0.
  AudioSource* Source(AudioClipPtr clip) {
    auto* src = sc->CreateGameObject("Speaker")->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->clip = std::move(clip);
    return src;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
};

// Muting must not change the timing, and pitch 2 goes through the clip twice as fast, ending it on
// frame 15 instead of 30.
TEST_F(AudioTest, HeadlessSourcePlaysForItsClipsLength) {
  struct Case {
    const char* what;
    bool loop, mute;
    float pitch;
    int endFrame;  // first frame after which it no longer plays; 0 = keeps playing
  } cases[] = {
      {"plain", false, false, 1, 30},
      {"muted keeps timing", false, true, 1, 30},
      {"double pitch", false, false, 2, 15},
      {"loop", true, false, 1, 0},
  };
  auto clip = Recipe(kHalfSecond);
  // The end frames in the table hold only for a clip of this length, so a wrong one stops the test
  // here.
  ASSERT_FLOAT_EQ(clip->length(), 0.5f);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* src = Source(clip);
    src->loop = c.loop;
    src->mute = c.mute;
    src->pitch = c.pitch;
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(AudioSystem::activeVoices(), 1);
    if (c.endFrame) {
      Frames(c.endFrame - 1);
      EXPECT_TRUE(src->isPlaying());
      Frames(1);
      EXPECT_FALSE(src->isPlaying());
      EXPECT_EQ(AudioSystem::activeVoices(), 0);
    } else {
      // 100 frames are 1.667 s. Taking off three passes of 0.5 s leaves 0.167 s as the position in
      // the clip.
      Frames(100);
      EXPECT_TRUE(src->isPlaying());
      EXPECT_NEAR(src->time(), 100.0 / 60 - 1.5, 1e-3);  // wrapped three times
    }
    // The looping case is still sounding here, so this also checks that destroying a source ends
    // its voice. The next case relies on a count of 0.
    sc->DestroyImmediate(src->gameObject);
    EXPECT_EQ(AudioSystem::activeVoices(), 0);
  }
}

TEST_F(AudioTest, StopPauseAndOneShots) {
  auto clip = Recipe(kHalfSecond);
  AudioSource* src = Source(clip);
  src->loop = true;
  src->Play();
  Frames(10);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(AudioSystem::activeVoices(), 0);

  // Pausing holds the clock.
  src->loop = false;
  src->Play();
  Frames(10);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  // Longer than the whole clip, so a clock that ran on while paused would have finished it. It
  // stays at 10 frames, which leaves 20: still playing after 19, ended by one more.
  Frames(50);
  EXPECT_NEAR(src->time(), 10.0 / 60, 1e-4);
  src->UnPause();
  Frames(19);
  EXPECT_TRUE(src->isPlaying());
  Frames(1);
  EXPECT_FALSE(src->isPlaying());

  // One-shots overlap and are not the source's clip; Stop ends them too.
  src->PlayOneShot(clip, 0.5f);
  src->PlayOneShot(clip);
  // isPlaying speaks for the source's own clip alone, so it is false while two one-shots sound.
  // Play then adds a third voice beside them.
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(AudioSystem::activeVoices(), 2);
  src->Play();
  EXPECT_EQ(AudioSystem::activeVoices(), 3);
  src->Stop();
  EXPECT_EQ(AudioSystem::activeVoices(), 0);

  // A destroyed source takes its sounds with it; a disabled one stops.
  src->Play();
  src->SetEnabled(false);
  EXPECT_EQ(AudioSystem::activeVoices(), 0);
  // Enabling doesn't bring the sound back by itself, as playOnAwake is off: the one-shot below is
  // the only voice left to end.
  src->SetEnabled(true);
  src->PlayOneShot(clip);
  sc->Destroy(src->gameObject);
  // Destroy, unlike the DestroyImmediate used above, is given a frame before the voices are
  // counted.
  Frames(1);
  EXPECT_EQ(AudioSystem::activeVoices(), 0);
}

TEST_F(AudioTest, SeekingAndPlayOnAwakeFromSceneData) {
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*sc, R"({"name": "Music", "components": [
      {"type": "AudioSource", "clip": {"clip": "audio/music_menu"}, "loop": true, "volume": 0.5}]})",
                            "music.json", &errors))
      << (errors.empty() ? "" : errors.front());
  auto* src = sc->Find("/Music")->GetComponent<AudioSource>();
  ASSERT_TRUE(src->clip);
  EXPECT_TRUE(src->isPlaying());  // playOnAwake by default
  // 6 frames add 0.1 s to the 2 s set here. The tune is longer than 5 s, so looping doesn't wrap
  // the position.
  src->SetTime(2);
  Frames(6);
  EXPECT_NEAR(src->time(), 2.1f, 1e-3);

  LogCapture log;
  Scene other("o");
  // A clip that can't be found makes the scene fail to load, and the log tells which one it was.
  EXPECT_FALSE(LoadSceneText(other, R"({"name": "X", "components": [{"type": "AudioSource", "clip": {"clip": "audio/nope"}}]})",
                             "bad.json", &errors));
  EXPECT_TRUE(log.Contains("audio/nope"));
}

TEST_F(AudioTest, NoDeviceMeansTheHeadlessMixer) {
  // Undoes the fixture's headless opening, so that Open below really has to look for a device.
  AudioSystem::Close();
  // SDL's dummy driver plays nothing, and Open reports it as no device. The last argument replaces
  // a value already in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(AudioSystem::Open());
  EXPECT_FALSE(AudioSystem::hasDevice());
  AudioSource* src = Source(Recipe(kHalfSecond));
  src->Play();
  // The fallback has to keep the same time as the headless mixer opened directly: half a second,
  // 30 frames.
  Frames(29);
  EXPECT_TRUE(src->isPlaying());
  Frames(1);
  EXPECT_FALSE(src->isPlaying());
}

// Without a "length" a recipe lasts until its last voice has been released; a given length wins,
// even over a voice of 2 s cut to 0.25 s. The final case names no release, so its 0.25 s is 0.2 s
// held plus a default release of 0.05 s.
TEST_F(AudioTest, RecipesHaveTheirLengthAndStayBelowFullScale) {
  struct Case {
    const char* json;
    double seconds;
    int channels;
  } cases[] = {
      // start 0.1 + attack 0.05 + decay 0.15 + release 0.1
      {R"({"voices": [{"wave": "triangle", "freq": 300, "start": 0.1,
           "envelope": {"attack": 0.05, "decay": 0.15, "sustain": 0, "release": 0.1}}]})", 0.4, 1},
      // held 0.3 + release 0.2, the longer of two voices
      {R"({"voices": [{"wave": "square", "freq": 200, "duration": 0.3, "envelope": {"release": 0.2}},
                       {"wave": "noise", "lowpass": 2000}]})", 0.5, 1},
      {R"({"length": 0.25, "channels": 2, "voices": [{"wave": "saw", "freq": 100, "to": 400, "duration": 2}]})", 0.25, 2},
      // a loop is exactly its beats long: 8 beats at 120
      {R"({"sequence": {"tempo": 120, "loop": true, "tracks": [
           {"notes": [["C4+E4+G4", 4], ["-", 2], ["A3", 2]]}]}})", 4.0, 1},
      // far too loud on purpose: the limiter keeps it under full scale
      {R"({"volume": 4, "voices": [{"wave": "square", "freq": 110, "volume": 4, "duration": 0.2},
                                    {"wave": "saw", "freq": 111, "volume": 4, "duration": 0.2}]})", 0.25, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto clip = Recipe(c.json);
    ASSERT_TRUE(clip);
    // Rounded, because a product such as 0.4 times the rate need not come out whole in floating
    // point. Frames are counted per channel, so stereo doesn't double them.
    EXPECT_EQ(clip->frames(), std::llround(c.seconds * AudioClip::kFrequency));
    EXPECT_EQ(clip->channels, c.channels);
    // Keeps a silent clip from passing, as it would meet the length and the upper limit.
    EXPECT_GT(clip->Peak(), 0.01f);
    EXPECT_LE(clip->Peak(), 0.8913f);
  }
}

TEST_F(AudioTest, ALongRecipeFilledInPartsIsTheSameToTheLastBit) {
  // Notes that cross every cut, a release tail that wraps round the loop's end, a note that
  // starts past the end and one longer than the whole loop, in mono and in stereo; echoes
  // that wrap round a loop and that ring on after a one-shot.
  const char* recipes[] = {
      R"({"channels": 1, "echo": {"delay": 0.37, "feedback": 0.5, "mix": 0.4},
          "sequence": {"tempo": 240, "loop": true, "beats": 6, "tracks": [
          {"wave": "square", "lowpass": 2000, "envelope": {"attack": 0.01, "decay": 0.2, "sustain": 0.6, "release": 0.9},
           "notes": [["C4", 1.3], ["E4+G4", 2.1], ["A4", 2.55]]},
          {"wave": "noise", "seed": 7, "notes": [["-", 0.7], ["x", 5.2]]}]},
        "voices": [{"wave": "saw", "freq": 110, "start": 1.6, "duration": 0.3},
                   {"wave": "sine", "freq": 220, "start": 0.2, "duration": 3.5, "vibrato": {"rate": 5, "depth": 0.3}}]})",
      R"({"channels": 2, "echo": {"delay": 0.3, "feedback": 0.4, "mix": 0.3}, "voices": [
          {"wave": "triangle", "freq": 330, "to": 660, "duration": 1.2, "pan": -0.5},
          {"wave": "square", "freq": 98, "duty": 0.3, "start": 0.45, "duration": 0.8, "pan": 0.7}]})",
  };
  for (const char* text : recipes) {
    SCOPED_TRACE(text);
    auto j = ParseJson(text);
    ASSERT_TRUE(j);
    std::string err;
    // One part is the reference. In the first recipe 6 beats at tempo 240 make a loop of 1.5 s,
    // which the voice starting at 1.6 s lies beyond and the one lasting 3.5 s goes round more than
    // twice.
    auto whole = SynthesizeRecipeInParts(*j, "whole", &err, 1);
    ASSERT_TRUE(whole) << err;
    for (int parts : {2, 3, 7}) {
      auto cut = SynthesizeRecipeInParts(*j, "cut", &err, parts);
      ASSERT_TRUE(cut) << err;
      // Has to hold before the loop below indexes both clips with one counter.
      ASSERT_EQ(cut->samples.size(), whole->samples.size());
      size_t differ = 0;
      // Compared exactly, with no tolerance. Float sums depend on the order of adding, so
      // overlapping sounds must be added in the same order however the clip is cut. Counting gives
      // one failure instead of one per sample.
      for (size_t i = 0; i < whole->samples.size(); ++i) differ += cut->samples[i] != whole->samples[i];
      EXPECT_EQ(differ, 0u) << parts << " parts";
    }
  }
}

// The sound ends at 0.5 + 0.45 + 0.4 = 1.35 s. The reference is 2 s long, so it holds all of it,
// and folding its second half onto its first gives what the loop should contain.
TEST_F(AudioTest, ALoopsReleaseTailsWrapRoundToItsStartHoweverItIsFilled) {
  // One note from 0.5 s, held 0.45 s and released over 0.4 s: in a 1 s loop its last 0.35 s
  // come back at the start. Played once and long enough, it gives the same samples unwrapped.
  const char* note = R"("wave": "square", "lowpass": 3000, "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.5,
                         "release": 0.4}, "notes": [["-", 0.5], ["A4", 0.5]])";
  auto loop = ParseJson(std::string(R"({"sequence": {"tempo": 60, "loop": true, "beats": 1, "tracks": [{)") + note + "}]}}");
  auto once = ParseJson(std::string(R"({"length": 2, "sequence": {"tempo": 60, "tracks": [{)") + note + "}]}}");
  ASSERT_TRUE(loop && once);
  std::string err;
  auto ref = SynthesizeRecipeInParts(*once, "once", &err, 1);
  ASSERT_TRUE(ref) << err;
  const size_t frames = AudioClip::kFrequency;  // the loop: one second, mono
  for (int parts : {1, 2, 3, 7}) {
    auto clip = SynthesizeRecipeInParts(*loop, "loop", &err, parts);
    ASSERT_TRUE(clip) << err;
    ASSERT_EQ(clip->samples.size(), frames);
    size_t differ = 0, wrapped = 0;
    for (size_t i = 0; i < frames; ++i) {
      // The reference has two seconds of samples, so i + frames stays inside it.
      const float want = ref->samples[i] + ref->samples[i + frames];  // the tail lies over silence
      differ += clip->samples[i] != want;
      // The note begins at 0.5 s, so a sound in the first half can only be the wrapped tail. It
      // covers about 0.35 of the loop, which is why more than a quarter is asked for below.
      wrapped += i < frames / 2 && want != 0;
    }
    EXPECT_EQ(differ, 0u) << parts << " parts";
    EXPECT_GT(wrapped, frames / 4) << "the tail did not reach the loop's start";
  }
}

// Effects have to be short, audible and under the level limit; the music is held only to a least
// length and that same limit.
TEST_F(AudioTest, ShippedRecipesAreGentle) {
  Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
  const char* effects[] = {"jump", "score", "perfect", "wall_hit", "rim_hit", "chain", "death", "button_click", "coin"};
  for (const char* name : effects) {
    SCOPED_TRACE(name);
    auto clip = AudioClips::Load(std::string("audio/") + name);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_LT(clip->length(), 1.5f);
    EXPECT_LE(clip->Peak(), 0.8913f);
    EXPECT_GT(clip->Peak(), 0.05f);
    // Soft start and a finished tail: no click at either end.
    EXPECT_LT(std::fabs(clip->samples.front()), 0.02f);
    EXPECT_LT(std::fabs(clip->samples.back()), 0.02f);
  }
  for (const char* name : {"music_menu", "music_game"}) {
    SCOPED_TRACE(name);
    auto clip = AudioClips::Load(std::string("audio/") + name);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 5.f);
    EXPECT_LE(clip->Peak(), 0.8913f);
  }
  // More than the eleven clips named above, so this also loads shipped recipes the test doesn't
  // name. The number has to follow the assets when a recipe is added or removed.
  EXPECT_EQ(AudioClips::PreloadAll(), 14);
}

TEST_F(AudioTest, BadRecipesAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"voices": [{"wave": "kazoo"}]})", "unknown wave"},
      {R"({"voices": [{"note": "H4"}]})", "unknown note"},
      {R"({"channels": 3})", "channels"},
      {R"({"voices": [{"freq": -5}]})", "freq"},
      {R"({"voices": [{"envelope": {"sustain": 2}}]})", "sustain"},
      {R"({"sequence": {"tracks": [{"notes": [["C4", 0]]}]}})", "more than 0 beats"},
      {R"({"length": 1000})", "length"},
      {R"("beep")", "JSON object"},
  };
  for (auto& c : cases) {
    // Starts empty for each case, so the fragment found below belongs to this recipe's refusal.
    std::string err;
    EXPECT_FALSE(SynthesizeRecipeText(c.json, "bad", &err)) << c.json;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.json << " -> " << err;
  }
  // Notes are tuned to A4 = 440 Hz in equal steps: C4 is nine semitones lower, 440 * 2^(-9/12) =
  // 261.6256. Flats and sharps of the same key agree, and a bare number is read as a MIDI note, 69
  // being A4.
  EXPECT_NEAR(NoteFrequency("A4"), 440, 1e-9);
  EXPECT_NEAR(NoteFrequency("C4"), 261.6256, 1e-3);
  EXPECT_NEAR(NoteFrequency("Bb3"), NoteFrequency("A#3"), 1e-9);
  EXPECT_NEAR(NoteFrequency("69"), 440, 1e-9);
  // A letter without an octave is no note, and 0 is the answer for one that can't be read.
  EXPECT_EQ(NoteFrequency("A"), 0);
}

}  // namespace
}  // namespace zorbly
