/*
 * Checks how the audio manager turns game events, stored switches and direct calls into playing
 * sources. The clips are generated, so no asset files are needed. SetUp wires one source per role
 * into a manager and keeps a pointer to each, through which tests read play state, clip, volume
 * and mute. The event bus, engine and stored settings outlive a test, so they are cleared before
 * and after each one. SetUp does not call InitAudioManager: tests about the stored switches set
 * those first and then call it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/EventManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/io/LogCapture.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/SettingsStore.h"
#include "services/AudioManager.h"

namespace zorbly {
namespace {

// Every sample has the same value; the clip only needs a name and a length. The sample count is
// seconds times kFrequency, with any fraction cut off.
AudioClipPtr Tone(const std::string& name, float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(static_cast<size_t>(seconds * AudioClip::kFrequency), 0.25f);
  return c;
}

// An audio manager with a source per role, two tracks, two debug sets and one extra source.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    AudioSystem::OpenHeadless();
    Prefs().DeleteKey("MusicOn");
    Prefs().DeleteKey("SoundOn");
    auto s = std::make_unique<Scene>("audio");
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
    GameObject* root = scene->CreateGameObject("AudioManager");
    am = root->AddComponent<AudioManager>();
    auto source = [&](const char* name) {
      auto* src = scene->CreateGameObject(name, root->transform)->AddComponent<AudioSource>();
      // Without this a source could start by itself, and a test could not tell whether the manager
      // had played it.
      src->playOnAwake = false;
      // Two seconds is long enough for a source to be still playing after the ten frames some
      // tests run.
      src->clip = Tone(name, 2);
      return src;
    };
    am->backMusicSource = music = source("music");
    am->dieSound = die = source("die");
    am->starSound = star = source("star");
    am->jumpSound = jump = source("jump");
    am->buttonSound = button = source("button");
    am->perfectShot = perfect = source("perfect");
    am->chain = chain = source("chain");
    am->starPopup = popup = source("popup");
    // This source has no role and is known to the manager only through audioSources, so it shows
    // whether the switches reach that list too.
    extra = source("extra");
    am->audioSources = {extra};
    // Different from the full volume 1, so the tests can see that the jump gets its own level
    // back.
    am->jumpSoundVolume = 0.4f;
    am->backMusic = {Tone("track0", 10), Tone("track1", 10)};
    for (int set = 0; set < 2; ++set) {
      AudioSoundSet ss;
      // Clips are named by set and position, such as set1_3 for the fourth sound of the second
      // set.
      for (int k = 0; k < 5; ++k) ss.sounds.push_back(Tone("set" + std::to_string(set) + "_" + std::to_string(k), 1));
      am->debugSounds.push_back(ss);
    }
  }
  void TearDown() override {
    EventManager::Instance().ClearAll();
    Engine::Instance().Reset();
    Prefs().DeleteKey("MusicOn");
    Prefs().DeleteKey("SoundOn");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  Scene* scene = nullptr;
  AudioManager* am = nullptr;
  AudioSource *music, *die, *star, *jump, *button, *perfect, *chain, *popup, *extra;
};

TEST_F(AudioTest, GameplayEventsPlayTheirOwnSound) {
  EventManager& em = EventManager::Instance();
  struct Case {
    const char* name;
    std::function<void()> raise;
    AudioSource* source;
  };
  const Case cases[] = {
      {"jump", [&] { em.SendOnPlayerJumpEvent(); }, jump},
      {"score", [&] { em.SendPlayerCoinEvent(2); }, star},
      {"death", [&] { em.SendPlayerDeathEvent(); }, die},
      {"chain", [&] { em.SendOnChainHit(); }, chain},
  };
  // Includes sources that no event here should start, so a wrongly wired sound is caught too.
  AudioSource* all[] = {music, die, star, jump, button, perfect, chain, popup, extra};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Silences the previous case; its two-second clip would otherwise still be playing.
    for (AudioSource* s : all) s->Stop();
    c.raise();
    // Exactly one source may play: the comparison is true for the expected source and false for
    // the others.
    for (AudioSource* s : all) EXPECT_EQ(s->isPlaying(), s == c.source) << s->name();
  }
}

TEST_F(AudioTest, PageSoundsPlayTheirSources) {
  am->PlayButtonSound();
  am->PlayPerfectShot();
  am->PlayNextStarPopupSound();
  EXPECT_TRUE(button->isPlaying());
  EXPECT_TRUE(perfect->isPlaying());
  EXPECT_TRUE(popup->isPlaying());
  EXPECT_FALSE(jump->isPlaying());
}

TEST_F(AudioTest, ChainSoundIsNotRestartedWhilePlaying) {
  EventManager::Instance().SendOnChainHit();
  Frames(10);
  float t = chain->time();
  // Makes sure playback has moved on far enough for a restart at 0 to show in the next check.
  ASSERT_GT(t, 0.1f);
  EventManager::Instance().SendOnChainHit();
  EXPECT_GE(chain->time(), t);
  // The jump, by contrast, starts over on every tap.
  EventManager::Instance().SendOnPlayerJumpEvent();
  Frames(10);
  EventManager::Instance().SendOnPlayerJumpEvent();
  // No frame runs after the second event, so a position near 0 means the jump started over,
  // although ten frames had already been played.
  EXPECT_LT(jump->time(), 0.05f);
}

TEST_F(AudioTest, InitAppliesTheStoredSwitches) {
  // The switch must be stored before InitAudioManager runs, because that call reads it.
  Prefs().SetString("SoundOn", "False");
  am->InitAudioManager();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->clip, am->backMusic[0]);
  EXPECT_TRUE(am->IsMusicPlaying());
  EXPECT_FALSE(am->IsSoundPlaying());
  EventManager::Instance().SendOnPlayerJumpEvent();
  EXPECT_TRUE(jump->isPlaying());  // muted effects still play, silently
  EXPECT_EQ(jump->volume, 0);
  // Switching effects off also reaches the sources in audioSources.
  EXPECT_EQ(extra->volume, 0);

  Prefs().SetString("MusicOn", "False");
  Prefs().SetString("SoundOn", "True");
  // A second call on the same manager applies the new switches and undoes the earlier muting: the
  // jump returns to 0.4, the others to 1.
  am->InitAudioManager();
  EXPECT_TRUE(music->isPlaying());  // keeps playing...
  // Music is switched off here through the mute flag, while effects are silenced by setting their
  // volume to 0.
  EXPECT_TRUE(music->mute);
  EXPECT_FALSE(am->IsMusicPlaying());  // ...but does not count as playing
  EXPECT_TRUE(am->IsSoundPlaying());
  EXPECT_EQ(jump->volume, 0.4f);
  EXPECT_EQ(die->volume, 1);
  EXPECT_EQ(extra->volume, 1);
}

TEST_F(AudioTest, UnmuteAllRespectsWhatThePlayerSwitchedOff) {
  am->MuteAll();
  EXPECT_FALSE(am->IsMusicPlaying());
  EXPECT_FALSE(am->IsSoundPlaying());
  am->UnmuteAll();
  EXPECT_TRUE(am->IsMusicPlaying());
  EXPECT_TRUE(am->IsSoundPlaying());

  am->MuteAll();
  // UnmuteAll consults this flag, so music the player turned off stays silent while the effects
  // come back.
  am->isMusicStopedByUser = true;
  am->UnmuteAll();
  EXPECT_FALSE(am->IsMusicPlaying());
  EXPECT_EQ(music->volume, 0);
  EXPECT_TRUE(am->IsSoundPlaying());

  am->MuteAll();
  // Cleared again so that the sound flag is tested on its own.
  am->isMusicStopedByUser = false;
  am->isSoundStopedByUser = true;
  am->UnmuteAll();
  EXPECT_TRUE(am->IsMusicPlaying());
  EXPECT_FALSE(am->IsSoundPlaying());
  EXPECT_EQ(star->volume, 0);
}

TEST_F(AudioTest, MusicTracksByPositionAndBadNumbersAreRefused) {
  am->ChangeBackgroundMusic(1);
  EXPECT_EQ(music->clip, am->backMusic[1]);
  EXPECT_TRUE(music->isPlaying());
  LogCapture log;
  // There are two tracks, so 2 is just past the end and -1 just before the start. Each logs one
  // error and leaves the current track playing.
  am->ChangeBackgroundMusic(2);
  am->ChangeBackgroundMusic(-1);
  EXPECT_EQ(log.errors.size(), 2u);
  EXPECT_EQ(music->clip, am->backMusic[1]);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioTest, DebugSoundSetsReplaceTheFiveSounds) {
  am->DebugChangeSounds("1");
  // The position in a sound set decides which source receives the clip, and this is that order:
  // the fourth sound, for example, goes to the jump.
  AudioSource* order[] = {music, die, star, jump, chain};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(order[k]->clip, am->debugSounds[1].sounds[static_cast<size_t>(k)]) << k;
    // The new clips start at once, so a chosen set can be heard immediately.
    EXPECT_TRUE(order[k]->isPlaying()) << k;
  }
  LogCapture log;
  // The whole text must be a number, so 1x is refused although it begins with one. With two sets,
  // 2 is out of range.
  for (const char* bad : {"x", "", "2", "-1", "1x"}) am->DebugChangeSounds(bad);
  EXPECT_EQ(log.errors.size(), 5u);
  // After the refused calls, the set chosen first is still in place.
  EXPECT_EQ(music->clip, am->debugSounds[1].sounds[0]);
}

}  // namespace
}  // namespace zorbly
