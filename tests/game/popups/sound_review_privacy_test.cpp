// The sound, rating and privacy popups on the shipped main scene, pressed through the pointer
// path: the switches and the track row against the profile and the audio manager, the rating
// reward on coming back from the market, the privacy notice and the consent prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/spine_test_support.h"
#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/LogCapture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/AdvertStandIn.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceClock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UI.h"
#include "popups/PrivacyPopup.h"
#include "popups/ReviewPopup.h"
#include "popups/SoundPopup.h"
#include "popups/SpinToggle.h"
#include "profile/UserData.h"
#include "services/AudioManager.h"

namespace zorbly {
namespace {

// Runs the three popups end to end: a test launches the scene, opens a popup through the UI
// manager, lets frames pass for it to appear, presses buttons by name, and then compares the
// stored preferences, the audio manager and the popup's own objects. The fixture owns the data
// folder and the device clock, so time away from the app is set by the test. Launch has to run
// before any helper that reads gm, ui or audio, because those raw pointers are filled there and
// belong to the loaded scene's singletons.
class SoundReviewPrivacyTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    // The clock starts at a fixed moment and is in place before any scene loads, so a time read
    // during the launch already comes from it.
    DeviceClock::Start(DeviceClock::kFixedEpoch, DeviceClock::Mode::Frames);
    Device::SetDataFolder(dir.Path());
  }
  void TearDown() override {
    // The base goes first, the reverse of SetUp, so whatever it still runs sees this test's clock
    // and data folder.
    SpineTest::TearDown();
    DeviceClock::Reset();
    Device::Reset();
  }
  // A launch of the shipped scene up to the main page.
  void Launch() {
    // A test may launch more than once, so the scene is replaced and the three pointers are read
    // again each time; pointers kept from an earlier launch must not be used.
    NewScene();
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadSceneAsset(*scene, "main", &errors)) << (errors.empty() ? "" : errors[0]);
    gm = GameManager::Instance();
    ui = UIManager::Instance();
    ASSERT_TRUE(gm && ui && gm->audioManager);
    audio = gm->audioManager.get();
    // Waits out the loading screen, stopping as soon as the main page is current. The cap of 700
    // frames, about 11.7 s at 60 frames a second, turns a launch that hangs into a failed
    // assertion below.
    for (int i = 0; i < 700 && ui->CurrentPageName() != "MainPage"; ++i) Frames(1);
    ASSERT_EQ(ui->CurrentPageName(), "MainPage");
  }
  bool Open(const std::string& name) const {
    for (const auto& n : ui->OpenPopupNames())
      if (n == name) return true;
    return false;
  }
  ::testing::AssertionResult Press(const std::string& name) {
    // Returning an AssertionResult lets ASSERT_TRUE print why the button could not be pressed. The
    // two frames give the press time to take effect before the caller looks.
    std::string error;
    if (!UI::PressButton(name, &error)) return ::testing::AssertionFailure() << error;
    Frames(2);
    return ::testing::AssertionSuccess();
  }
  // The clock moves between the two pause events, each of which gets a frame to be delivered.
  // Advancing before the first or after the second would not count as time away.
  void BackgroundFor(double seconds) {
    Engine::Instance().QueueApplicationPause(true);
    Frames(1);
    DeviceClock::Advance(seconds);
    Engine::Instance().QueueApplicationPause(false);
    Frames(1);
  }
  SoundPopup* Sound() const { return dynamic_cast<SoundPopup*>(ui->soundPopup.get()); }
  ReviewPopup* Review() const { return dynamic_cast<ReviewPopup*>(ui->reviewPopup.get()); }
  // An empty name stands for both no music source and a source without a clip, so a comparison
  // with a track name fails instead of crashing.
  std::string MusicClip() const {
    const AudioSource* m = audio->backMusicSource.get();
    return m && m->clip ? m->clip->name : "";
  }
  // Tracks count from 0 here, while the buttons count from 1: Track1Toggle is entry 0.
  Color LabelColor(int track) const { return Sound()->toggleList[static_cast<size_t>(track)]->label->color; }

  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
  AudioManager* audio = nullptr;
};

TEST_F(SoundReviewPrivacyTest, OnlyTheSecondsPartOfTheTimeAwayCounts) {
  // Whole minutes are dropped before the comparison with 4: 62 s is 1 min 2 s, and 2 is too short,
  // while 64 s leaves 4 and counts. The limit itself is included, 3.99 s is not rounded up, and a
  // clock set back (-5) never counts.
  struct Case {
    double away;
    bool counts;
  } cases[] = {{3.0, false}, {3.99, false}, {4.0, true}, {5.0, true}, {59.5, true},
               {60.0, false}, {62.0, false}, {64.0, true}, {-5.0, false}};
  for (const Case& c : cases) EXPECT_EQ(ReviewPopup::CountsAsReviewed(c.away, 4), c.counts) << c.away << " s away";
}

TEST_F(SoundReviewPrivacyTest, ComingBackFromTheMarketPaysOnlyAfterRateAndLongEnough) {
  struct Case {
    const char* what;
    bool pressRate;
    double away;
    bool paid;
  } cases[] = {{"rate, back after 3 s", true, 3, false},
               {"rate, back after 5 s", true, 5, true},
               {"rate, back after 1 min 2 s", true, 62, false},
               {"no rate, back after 5 s", false, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the Reviewed flag and the coins paid in one case would carry over to the next
    // launch.
    Prefs().DeleteAll();
    Launch();
    const int before = gm->totalCoins;
    ui->OpenRatePopup();
    // At 60 frames a second 80 frames are 1.33 s, short of the 1.5 s delay; the 20 below bring it
    // to 1.67 s, just past it.
    Frames(80);
    EXPECT_FALSE(Open("ReviewPopup")) << "opens 1.5 s after the request";
    Frames(20);
    ASSERT_TRUE(Open("ReviewPopup"));
    EXPECT_TRUE(Review()->uiAmount && Review()->uiAmount->text == "200");
    if (c.pressRate) ASSERT_TRUE(Press("RateButton"));
    BackgroundFor(c.away);
    // Leaves time for the payment and for the popup to close, which happens only when the reward
    // is paid.
    Frames(30);
    EXPECT_EQ(gm->totalCoins, before + (c.paid ? 200 : 0));
    // The profile must hold the new total already, not just the running game.
    EXPECT_EQ(Prefs().GetInt("TotalCoins"), before + (c.paid ? 200 : 0));
    EXPECT_EQ(Prefs().GetString("Reviewed"), c.paid ? "True" : "False");
    EXPECT_EQ(Open("ReviewPopup"), !c.paid);
    if (!c.paid) continue;
    // Paid once: a later return in the same opening pays nothing.
    BackgroundFor(5);
    Frames(30);
    EXPECT_EQ(gm->totalCoins, before + 200);
  }
}

TEST_F(SoundReviewPrivacyTest, RateOpensTheConfiguredMarketPageThroughTheAllowList) {
  Launch();
  // Records are kept only while memory is on, and clearing them drops anything noted earlier, so
  // the single record expected below can only come from the button.
  DeviceActions().SetMemory(true);
  DeviceActions().Clear();
  ui->OpenRatePopup();
  Frames(100);
  ASSERT_TRUE(Press("RateButton"));
  ASSERT_EQ(DeviceActions().Records().size(), 1u);
  const EventRecord& r = DeviceActions().Records()[0];
  EXPECT_EQ(r.name, "open url");
  EXPECT_EQ(std::get<std::string>(r.params.at(0).value), "market://details?id=app.zorbly");  // config/links.json
  EXPECT_TRUE(std::get<bool>(r.params.at(1).value));
  // The recorder outlives this test, so it is emptied and switched off again for the next one.
  DeviceActions().Clear();
  DeviceActions().SetMemory(false);
}

TEST_F(SoundReviewPrivacyTest, SwitchesFollowTheAudioAndAreStoredAtOnce) {
  Launch();
  // Music switched off elsewhere before the popup opens: it shows the off icon.
  audio->MuteMusic();
  ui->OpenSoundPopup();
  Frames(15);
  ASSERT_TRUE(Open("SoundPopup"));
  EXPECT_FALSE(Sound()->musicOn->activeSelf());
  EXPECT_TRUE(Sound()->musicOff->activeSelf());
  EXPECT_TRUE(Sound()->soundOn->activeSelf());
  // The icons are checked again only after closing and reopening, which shows that each opening
  // reads the audio manager's current state instead of keeping the icons of the last one.
  audio->UnmuteMusic();
  ASSERT_TRUE(Press("CloseSoundButton"));
  Frames(15);
  ui->OpenSoundPopup();
  Frames(15);
  EXPECT_TRUE(Sound()->musicOn->activeSelf());

  // Each row pairs a switch with its stored key and two ways to look at the audio: whether it is
  // on, and whether the player was the one who stopped it. The lambdas capture nothing, which is
  // what lets them convert to plain function pointers.
  struct Case {
    const char* button;
    const char* key;
    bool (*on)(const AudioManager&);
    bool (*stoppedByUser)(const AudioManager&);
  } cases[] = {
      {"MusicToggle", "MusicOn", [](const AudioManager& a) { return a.IsMusicPlaying(); },
       [](const AudioManager& a) { return a.isMusicStopedByUser; }},
      {"SoundToggle", "SoundOn", [](const AudioManager& a) { return a.IsSoundPlaying(); },
       [](const AudioManager& a) { return a.isSoundStopedByUser; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Both switches start on, so the first press turns off and the second on again. The preference
    // is read right after each press, with the popup still open, and is the text "True" or
    // "False".
    ASSERT_TRUE(Press(c.button));
    EXPECT_EQ(Prefs().GetString(c.key), "False");
    EXPECT_FALSE(c.on(*audio));
    EXPECT_TRUE(c.stoppedByUser(*audio));
    ASSERT_TRUE(Press(c.button));
    EXPECT_EQ(Prefs().GetString(c.key), "True");
    EXPECT_TRUE(c.on(*audio));
    EXPECT_FALSE(c.stoppedByUser(*audio));
  }
  // Off stays off through going to the background and back.
  ASSERT_TRUE(Press("MusicToggle"));
  BackgroundFor(1);
  EXPECT_FALSE(audio->IsMusicPlaying());
}

TEST_F(SoundReviewPrivacyTest, TheTrackRowPlaysTheChosenTrackAndTheStoredOneOnFirstOpening) {
  Prefs().DeleteAll();
  Launch();
  // Storing the choice does not change what is playing; the popup applies it when it opens, as the
  // two clip checks around the opening show.
  gm->userData->SetMusicTrack(1);  // chosen in an earlier launch
  EXPECT_EQ(MusicClip(), "music_menu") << "the loading screen starts track 0";
  ui->OpenSoundPopup();
  Frames(15);
  EXPECT_EQ(MusicClip(), "music_game");
  EXPECT_TRUE(audio->backMusicSource->isPlaying());
  // The colors are taken from the popup, so restyling the scene does not break the test.
  const Color selected = Sound()->selectedColor, deselected = Sound()->deselectedColor;
  EXPECT_EQ(LabelColor(1), selected);
  EXPECT_EQ(LabelColor(0), deselected);

  ASSERT_TRUE(Press("Track1Toggle"));
  EXPECT_EQ(Prefs().GetInt("MusicTrack"), 0);
  EXPECT_EQ(MusicClip(), "music_menu");
  EXPECT_EQ(LabelColor(0), selected);
  EXPECT_EQ(LabelColor(1), deselected);
  // The toggle that is on stays on when pressed again: one track always plays.
  ASSERT_TRUE(Press("Track1Toggle"));
  EXPECT_TRUE(Sound()->toggleList[0]->toggleRef->isOn);
  EXPECT_FALSE(Sound()->toggleList[1]->toggleRef->isOn);
  EXPECT_EQ(Prefs().GetInt("MusicTrack"), 0);
}

TEST_F(SoundReviewPrivacyTest, AStoredTrackThatDoesNotExistFallsBackToTheFirst) {
  Prefs().DeleteAll();
  Launch();
  // Only 0 and 1 are valid with two tracks.
  gm->userData->SetMusicTrack(9);
  // Capturing starts before the popup opens, since the warning is written during the opening.
  LogCapture log;
  ui->OpenSoundPopup();
  Frames(15);
  EXPECT_TRUE(log.Contains("SoundPopup: stored music track 9 is not one of the 2 tracks"));
  // The fallback is also written back, so the bad number is gone from the profile.
  EXPECT_EQ(Prefs().GetInt("MusicTrack"), 0);
  EXPECT_TRUE(Sound()->toggleList[0]->toggleRef->isOn);
  EXPECT_FALSE(Sound()->toggleList[1]->toggleRef->isOn);
  EXPECT_EQ(MusicClip(), "music_menu");
}

TEST_F(SoundReviewPrivacyTest, TheTestSoundsFieldHandsItsTextToTheAudioManager) {
  Launch();
  LogCapture log;
  // The popup is not opened; the handler is called directly. The logged 7 is the field's text, so
  // the handler reads the field and not the argument "edit".
  Sound()->inputField->SetText("7");
  Sound()->OnDebugSoundChanged("edit");
  EXPECT_TRUE(log.Contains("no sound set 7"));
}

TEST_F(SoundReviewPrivacyTest, PrivacyShowsTheNoticeAndAsksForConsentAgain) {
  Launch();
  ui->OpenSoundPopup();
  Frames(15);
  ASSERT_TRUE(Press("PrivacyButton"));
  Frames(15);
  // Opening the notice closes the sound popup, so the two are not stacked.
  EXPECT_FALSE(Open("SoundPopup"));
  ASSERT_TRUE(Open("PrivacyPopup"));
  auto* privacy = dynamic_cast<PrivacyPopup*>(ui->privacyPopup.get());
  ASSERT_TRUE(privacy && privacy->privacyText);
  const std::string notice = *Resources::LoadText("texts/privacy");
  // The popup shows the file without its final newline, so one is added back before comparing.
  EXPECT_EQ(privacy->privacyText->text + "\n", notice);

  AdvertStandIn* ads = scene->FindObjectOfType<AdvertStandIn>();
  ASSERT_TRUE(ads);
  ASSERT_TRUE(Press("EditConsentButton"));
  EXPECT_TRUE(ads->isShowing());
  ASSERT_TRUE(Press("ConsentDeclineButton"));
  EXPECT_FALSE(ads->isShowing()) << "no video follows a prompt asked for by itself";
  // The key comes from the component, so the test follows whatever the scene configures.
  EXPECT_EQ(Prefs().GetString(ads->consentKey), "False");
  EXPECT_TRUE(Open("PrivacyPopup"));
}

TEST_F(SoundReviewPrivacyTest, AMissingPrivacyFileShowsAMessageNotAnEmptyBox) {
  Launch();
  LogCapture log;
  GameObject* host = scene->CreateGameObject("Privacy");
  GameObject* label = scene->CreateGameObject("Text");
  Text* text = label->AddComponent<Text>();
  auto* p = host->AddComponent<PrivacyPopup>();
  p->privacyFile = "texts/no_such_notice";
  p->privacyText = text;
  // Called by hand once both fields are set, because Awake is where the file is looked up and the
  // label filled.
  p->Awake();
  EXPECT_EQ(text->text, PrivacyPopup::kMissingText);
  EXPECT_TRUE(log.Contains("PrivacyPopup: privacy text \"texts/no_such_notice\" not found"));
}

}  // namespace
}  // namespace zorbly
