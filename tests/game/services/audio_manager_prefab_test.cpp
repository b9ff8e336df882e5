// The shipped audio manager (prefabs/world/AudioManager) and the sounds it and the ball play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/EventManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/SettingsStore.h"
#include "services/AudioManager.h"

namespace zorbly {
namespace {

// Root mean square over the samples of all channels together. The sum is kept in double so that
// many small squares are not lost, and an empty clip gives 0 instead of dividing by zero.
float Rms(const AudioClip& c) {
  double s = 0;
  for (float v : c.samples) s += static_cast<double>(v) * v;
  return c.samples.empty() ? 0.f : static_cast<float>(std::sqrt(s / c.samples.size()));
}

class AudioManagerPrefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    // Clears handlers left by earlier tests, which would otherwise also react to the events raised
    // here.
    EventManager::Instance().ClearAll();
    AudioSystem::OpenHeadless();
    // The macro must be a string literal, since it is joined to the path at compile time.
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    // Stored switches would decide whether music and effects are audible, so both keys are removed
    // before and after each test.
    Prefs().DeleteKey("MusicOn");
    Prefs().DeleteKey("SoundOn");
    auto s = std::make_unique<Scene>("audio");
    // The plain pointer is taken before ownership moves to the engine; it is valid until the
    // engine drops the scene.
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
  }
  void TearDown() override {
    EventManager::Instance().ClearAll();
    Engine::Instance().Reset();
    Prefs().DeleteKey("MusicOn");
    Prefs().DeleteKey("SoundOn");
  }
  // Returns null if the prefab cannot be loaded or has no AudioManager, so callers assert the
  // result before using it.
  AudioManager* Place() {
    // Covers both loading and instantiation, so an error from either step is caught.
    LogCapture log;
    GameObject* prefab = LoadPrefab("prefabs/world/AudioManager");
    EXPECT_TRUE(prefab) << "the prefab does not load";
    if (!prefab) return nullptr;
    GameObject* g = scene->Instantiate(*prefab);
    // Leaving out the first letter lets the search match both Error and error.
    EXPECT_FALSE(log.Contains("rror")) << "loading logged an error";
    return g ? g->GetComponent<AudioManager>() : nullptr;
  }
  Scene* scene = nullptr;
};

TEST_F(AudioManagerPrefabTest, EverySourceIsWiredToItsOwnChildAndSound) {
  AudioManager* am = Place();
  ASSERT_TRUE(am);
  struct Case {
    // The child's name also serves as the trace label and, for Music, decides whether the source
    // should loop.
    const char* child;
    AudioSource* source;
    const char* clip;
  } cases[] = {
      {"Music", am->backMusicSource.get(), "audio/music_menu"},
      {"Die", am->dieSound.get(), "audio/death"},
      {"Star", am->starSound.get(), "audio/score"},
      {"Jump", am->jumpSound.get(), "audio/jump"},
      {"Button", am->buttonSound.get(), "audio/button_click"},
      {"Perfect", am->perfectShot.get(), "audio/perfect"},
      {"Chain", am->chain.get(), "audio/chain"},
      {"StarPopup", am->starPopup.get(), "audio/star_popup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    ASSERT_TRUE(c.source);
    EXPECT_EQ(c.source->gameObject->name, c.child);
    EXPECT_EQ(c.source->gameObject->transform->parent(), am->gameObject->transform);
    // This compares pointers, so it relies on Load returning the same clip object each time a name
    // is asked for.
    EXPECT_EQ(c.source->clip, AudioClips::Load(c.clip));
    EXPECT_EQ(c.source->loop, std::string(c.child) == "Music");
    EXPECT_FALSE(c.source->isPlaying());  // nothing plays before the loading screen hands over
  }
  // The size is asserted before the indexing below. The positions matter, because
  // ChangeBackgroundMusic picks a track by its number: 0 is the menu, 1 the game.
  ASSERT_EQ(am->backMusic.size(), 2u);
  EXPECT_EQ(am->backMusic[0], AudioClips::Load("audio/music_menu"));
  EXPECT_EQ(am->backMusic[1], AudioClips::Load("audio/music_game"));
  EXPECT_GT(am->jumpSoundVolume, 0.f);
  // Every tap jumps: the jump sits under the other effects
  EXPECT_LT(am->jumpSoundVolume, 1.f);
}

TEST_F(AudioManagerPrefabTest, PlacedManagerPlaysMusicAndReactsToTheGame) {
  AudioManager* am = Place();
  ASSERT_TRUE(am);
  // Starts the music on track 0; the test switches to track 1 only after checking that.
  am->InitAudioManager();
  AudioSource* music = am->backMusicSource.get();
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->clip, am->backMusic[0]);
  am->ChangeBackgroundMusic(1);
  EXPECT_EQ(music->clip, am->backMusic[1]);
  EXPECT_TRUE(music->isPlaying());

  EventManager& em = EventManager::Instance();
  // The first four sounds are triggered through the event bus, the last three by calling the
  // manager directly.
  const std::pair<std::function<void()>, AudioSource*> cases[] = {
      {[&] { em.SendOnPlayerJumpEvent(); }, am->jumpSound.get()},
      {[&] { em.SendPlayerCoinEvent(1); }, am->starSound.get()},
      {[&] { em.SendPlayerDeathEvent(); }, am->dieSound.get()},
      {[&] { em.SendOnChainHit(); }, am->chain.get()},
      {[&] { am->PlayButtonSound(); }, am->buttonSound.get()},
      {[&] { am->PlayPerfectShot(); }, am->perfectShot.get()},
      {[&] { am->PlayNextStarPopupSound(); }, am->starPopup.get()},
  };
  for (const auto& [raise, source] : cases) {
    SCOPED_TRACE(source->gameObject->name);
    // The source must be silent beforehand, which also shows that no earlier case in the table set
    // it off.
    EXPECT_FALSE(source->isPlaying());
    raise();
    EXPECT_TRUE(source->isPlaying());
    // A muted effect still counts as playing, so the volume is checked as well.
    EXPECT_GT(source->volume, 0.f);
  }
  EXPECT_FLOAT_EQ(am->jumpSound->volume, am->jumpSoundVolume);
  // A second of game time later every effect has finished, the music goes on.
  for (int i = 0; i < 90; ++i) Engine::Instance().Frame();
  // The sources do not loop, so each stops at the end of its clip, whereas the music source loops
  // and goes on.
  for (const auto& [raise, source] : cases) EXPECT_FALSE(source->isPlaying()) << source->gameObject->name;
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioManagerPrefabTest, MusicLoopsSeamlesslyUnderTheEffects) {
  for (const char* name : {"audio/music_menu", "audio/music_game"}) {
    SCOPED_TRACE(name);
    auto clip = AudioClips::Load(name);
    ASSERT_TRUE(clip);
    // The loop check below depends on two channels: samples alternate left and right, so
    // neighbours in one channel are two apart.
    EXPECT_EQ(clip->channels, 2);
    EXPECT_GT(clip->length(), 15.f);  // long enough not to wear on the ear
    EXPECT_LT(clip->length(), 60.f);
    // The loop point: the step from the last frame to the first is like any other step.
    const auto& s = clip->samples;
    const size_t n = s.size();
    float maxStep = 0;
    // Finds the largest step inside the clip, over both channels, as the measure for the seam.
    for (size_t i = 2; i < n; ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 2]));
    // The last frame is s[n - 2] and s[n - 1], and playback continues with s[0] and s[1]. A seam
    // step larger than any step within the clip would be heard as a click.
    EXPECT_LE(std::fabs(s[0] - s[n - 2]), maxStep);
    EXPECT_LE(std::fabs(s[1] - s[n - 1]), maxStep);
    // Background level: audible, and clearly below the effects' peaks.
    EXPECT_GT(Rms(*clip), 0.03f);
    EXPECT_LT(Rms(*clip), 0.2f);
  }
}

TEST_F(AudioManagerPrefabTest, EffectsAndContactSoundsAreShortAndClickFree) {
  for (const char* name :
       {"audio/star_popup", "audio/platform_hit", "audio/trampoline", "audio/rim_hit", "audio/wall_hit", "audio/death",
        "audio/score", "audio/jump", "audio/button_click", "audio/perfect", "audio/chain"}) {
    SCOPED_TRACE(name);
    auto clip = AudioClips::Load(name);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 0.03f);
    EXPECT_LT(clip->length(), 1.5f);
    // The peak must lie in a band: high enough to be heard, yet short of full scale, which is 1.
    EXPECT_GT(clip->Peak(), 0.1f);
    EXPECT_LE(clip->Peak(), 0.8913f);
    // A clip that starts or ends far from zero jumps from or to silence, and that jump is the
    // click this test rules out.
    EXPECT_LT(std::fabs(clip->samples.front()), 0.02f);
    EXPECT_LT(std::fabs(clip->samples.back()), 0.02f);
  }
}

}  // namespace
}  // namespace zorbly
