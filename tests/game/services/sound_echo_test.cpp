// The synthesiser's echo, which the shipped music and chimes use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/SoundSynth.h"

namespace zorbly {
namespace {

// Peak level of a clip's samples between two times.
float PeakBetween(const AudioClip& c, double from, double to) {
  float p = 0;
  for (long long i = std::llround(from * AudioClip::kFrequency); i < std::llround(to * AudioClip::kFrequency); ++i)
    if (i >= 0 && static_cast<size_t>(i) < c.samples.size())
      p = std::max(p, std::fabs(c.samples[static_cast<size_t>(i)]));
  return p;
}

TEST(SoundEchoTest, RepeatsFallByTheFeedbackAndTheTailIsKept) {
  // A 20 ms blip, echoed every 0.1 s at half the level each time.
  std::string err;
  auto clip = SynthesizeRecipeText(
      R"({"volume": 0.5, "echo": {"delay": 0.1, "feedback": 0.5, "mix": 1},
    "voices": [{"wave": "sine", "freq": 1000, "duration": 0.02,
                "envelope": {"attack": 0.002, "decay": 0, "sustain": 1, "release": 0.005}}]})",
      "echo", &err);
  ASSERT_TRUE(clip) << err;
  const float dry = PeakBetween(*clip, 0, 0.03);
  ASSERT_GT(dry, 0.1f);
  // First repeat at "mix"
  EXPECT_NEAR(PeakBetween(*clip, 0.1, 0.13) / dry, 1.0, 0.05);
  // Then times the feedback
  EXPECT_NEAR(PeakBetween(*clip, 0.2, 0.23) / dry, 0.5, 0.05);
  EXPECT_NEAR(PeakBetween(*clip, 0.3, 0.33) / dry, 0.25, 0.05);
  // Silence between repeats
  EXPECT_LT(PeakBetween(*clip, 0.04, 0.09), dry * 0.01);
  // The clip runs on past the dry sound until the repeats are quiet.
  EXPECT_GT(clip->length(), 0.6f);
  EXPECT_LT(std::fabs(clip->samples.back()), 0.01f);
}

TEST(SoundEchoTest, ALoopsEchoesWrapRoundToItsStart) {
  // One beat-long loop (0.5 s) whose only note is in its second half: its echoes, every 0.3 s, keep
  // wrapping round the loop point.
  std::string err;
  auto clip = SynthesizeRecipeText(
      R"({"echo": {"delay": 0.3, "feedback": 0.4, "mix": 0.5},
    "sequence": {"tempo": 120, "loop": true, "beats": 1, "tracks": [
      {"wave": "sine", "gate": 0.1, "envelope": {"attack": 0.002, "decay": 0.02, "sustain": 0, "release": 0.01},
       "notes": [["-", 0.5], ["A5", 0.5]]}]}})",
      "loop", &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_NEAR(clip->length(), 0.5, 0.001);
  const float dry = PeakBetween(*clip, 0.25, 0.3);
  ASSERT_GT(dry, 0.05f);
  // 0.25 + 0.3 wraps to 0.05
  EXPECT_NEAR(PeakBetween(*clip, 0.05, 0.1) / dry, 0.5, 0.06);
  // Then 0.35, times the feedback
  EXPECT_NEAR(PeakBetween(*clip, 0.35, 0.4) / dry, 0.2, 0.04);
  // And round once more to 0.15
  EXPECT_NEAR(PeakBetween(*clip, 0.15, 0.2) / dry, 0.08, 0.03);
  EXPECT_LT(PeakBetween(*clip, 0.1, 0.14), dry * 0.02);
}

TEST(SoundEchoTest, BadEchoSettingsAreRefused) {
  for (const char* recipe : {R"({"echo": 3, "voices": [{}]})", R"({"echo": {"feedback": 1.5}, "voices": [{}]})",
                             R"({"echo": {"delay": 0}, "voices": [{}]})"}) {
    std::string err;
    EXPECT_FALSE(SynthesizeRecipeText(recipe, "bad", &err)) << recipe;
    EXPECT_NE(err.find("echo"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace zorbly
