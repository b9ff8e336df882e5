// The automation script: parsing, and the driver stepping real frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/input/Input.h"
#include "platform/io/Json.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Automation.h"
#include "platform/time/Time.h"

namespace zorbly {
namespace {

// The script text below mixes comments, blank lines and one command per line. Its fourteen
// commands are checked by index, so adding a command in the middle shifts each index after it.
TEST(ScriptParse, ReadsEveryCommandWithItsLine) {
  const char* text =
      "# warm-up\n"
      "\n"
      "wait 0.5   # half a second\n"
      "frames 3\n"
      "tap\n"
      "tap 0.25 1\n"
      "down 0 0.5\n"
      "up\n"
      "press Play Button\n"
      "pause\n"
      "resume\n"
      "clock -86400\n"
      "screenshot shots/frame#1.png\n"
      "dump out.json\n"
      "expect page MainPage\n"
      "quit\n";
  std::vector<ScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(ParseScript(text, cmds, error)) << error;
  ASSERT_EQ(cmds.size(), 14u);
  EXPECT_EQ(cmds[0].op, ScriptOp::Wait);
  // Lines count from 1, and skipped ones count too: the comment and the blank line take 1 and 2,
  // so the first command reports 3. Run-time errors quote this number.
  EXPECT_EQ(cmds[0].line, 3);
  // A wait is stored as frames at 60 to the second, so 0.5 s becomes 30.
  EXPECT_EQ(cmds[0].frames, 30);
  EXPECT_EQ(cmds[1].frames, 3);
  // A tap without arguments goes to the middle of the screen. Coordinates are fractions of the
  // screen, and 1 itself is still accepted.
  EXPECT_FLOAT_EQ(cmds[2].x, 0.5f);
  EXPECT_FLOAT_EQ(cmds[2].y, 0.5f);
  EXPECT_FLOAT_EQ(cmds[3].x, 0.25f);
  EXPECT_FLOAT_EQ(cmds[3].y, 1.0f);
  EXPECT_EQ(cmds[4].op, ScriptOp::Down);
  EXPECT_EQ(cmds[6].text, "Play Button");  // names run to the end of the line
  // clock takes a negative number, here one day back, while elapse refuses one in the test below.
  EXPECT_DOUBLE_EQ(cmds[9].seconds, -86400);
  EXPECT_EQ(cmds[10].text, "shots/frame#1.png");  // '#' inside a word is not a comment
  EXPECT_EQ(cmds[12].op, ScriptOp::ExpectPage);
  EXPECT_EQ(cmds[12].text, "MainPage");
  EXPECT_EQ(cmds[13].op, ScriptOp::Quit);
  EXPECT_EQ(cmds[13].line, 16);
}

// The cases pin down what the number parser refuses: overflow (1e400), inf and hexadecimal are all
// "not a number". Commands are case-sensitive, and the first case shows that a carriage return
// before the line end does not become part of the word.
TEST(ScriptParse, RejectsBadLinesNamingThem) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"wait 1\r\nhop\r\n", "script:2: unknown command 'hop'"},
      {"wait 1e400", "script:1: wait: '1e400' is not a number"},
      {"wait inf", "script:1: wait: 'inf' is not a number"},
      {"wait 0x10", "script:1: wait: '0x10' is not a number"},
      {"frames -2", "script:1: frames: the count must not be negative"},
      {"tap 0.5 0.5 0.5", "script:1: tap takes no arguments or two"},
      {"down -0.1 0", "script:1: down: X and Y must be between 0 and 1"},
      {"clock", "script:1: clock takes 1 argument"},
      {"elapse -5", "script:1: elapse: time only passes forward"},
      {"press   ", "script:1: press needs a button name"},
      {"press Level05//PlayButton", "script:1: press: \"Level05//PlayButton\" is not a path of object names"},
      {"press Level05/", "script:1: press: \"Level05/\" is not a path"},
      {"expect page", "script:1: expect page needs a page name"},
      {"WAIT 1", "script:1: unknown command 'WAIT'"},
      {"resize 800", "script:1: resize takes 2 arguments"},
      {"resize 800 x", "script:1: resize: W and H must be whole numbers of pixels from 16 to 8192"},
      {"resize 8 600", "script:1: resize: W and H must be whole numbers of pixels from 16 to 8192"},
      {"resize 800.5 600", "script:1: resize: W and H must be whole numbers"},
      {"network check", "script:1: network: expected 'network check visible' or 'network check silent'"},
      {"network check loud", "script:1: network: expected 'network check visible'"},
      {"network ping visible", "script:1: network: expected 'network check visible'"},
      {"open", "script:1: open takes 1 argument"},
      {"open Win Page", "script:1: open takes 1 argument"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, cmds, error)) << c.text;
    // rfind with position 0 can match only at the start, so this is a "starts with" check. A case
    // may therefore give just the first part of a long message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    // A refused script hands out no commands at all. In the first case "wait 1" is valid, yet it
    // does not come out once "hop" fails, so a caller cannot run half a script.
    EXPECT_TRUE(cmds.empty());
  }
}

// Records what it sees of touch 0 each frame.
struct TouchProbe : Component {
  // Not owned, and used by Update without a check. The test has to set it before the first frame
  // in which a touch is down.
  std::vector<std::string>* seen = nullptr;
  void Update() override {
    // A frame without a touch adds nothing, so a frame number missing from the list proves that no
    // touch was there.
    if (Input::touchCount() == 0) return;
    Touch t = Input::GetTouch(0);
    // An entry reads frame:phase@x,y, with the position cut to whole pixels, for example
    // "3:0@50,300".
    seen->push_back(std::to_string(Time::frameCount) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
                    std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y)));
  }
};

// The engine and Automation are shared by the whole process, so the fixture resets both before and
// after each test. Run drives a script against the scene made in SetUp, and the driver stays
// available afterwards for questions about its error or its state.
class ScriptDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    Automation::Reset();
    auto s = std::make_unique<Scene>("t");
    // Taken before the move below, which leaves the local pointer empty.
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
  }
  void TearDown() override {
    Engine::Instance().Reset();
    // Providers may capture a test's local variables by reference, as the page provider below
    // does. They must not be called by a later test, when those variables are gone.
    Automation::Reset();
  }
  // Runs the script to its end the way the program does; returns the last result.
  ScriptDriver::Result Run(const std::string& text, ScriptBackend backend = {}) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(ParseScript(text, cmds, error)) << error;
    // The width and height differ so that a mix-up of X and Y shows in the pixel positions. A test
    // that brings its own screenSize keeps it.
    if (!backend.screenSize) backend.screenSize = [](int& w, int& h) { w = 200, h = 400; };
    // Each Run replaces the driver, so the error of one run must be read before the next one
    // starts.
    driver = std::make_unique<ScriptDriver>(std::move(cmds), std::move(backend));
    // Step comes before the frame it asks for. Commands that need no frame are worked off inside
    // it, and the loop ends on the first result other than RunFrame, which is why a quit or a
    // failure costs no extra frame.
    ScriptDriver::Result r;
    while ((r = driver->Step()) == ScriptDriver::Result::RunFrame) Engine::Instance().Frame();
    return r;
  }
  // Not owned: the engine holds the scene. The pointer is of no use once the engine has been reset
  // or given another scene.
  Scene* scene = nullptr;
  std::unique_ptr<ScriptDriver> driver;
};

TEST_F(ScriptDriverTest, TapIsDownForOneFrameThenUpAtScreenPixels) {
  std::vector<std::string> seen;
  scene->CreateGameObject("probe")->AddComponent<TouchProbe>()->seen = &seen;
  EXPECT_EQ(Run("frames 2\ntap 0.25 0.75\nframes 1"), ScriptDriver::Result::Finished);
  // Began (0) in frame 3 at (50, 300) of 200x400, Ended (3) in frame 4, nothing in frame 5.
  EXPECT_EQ(seen, (std::vector<std::string>{"3:0@50,300", "4:3@50,300"}));
  // Two frames of waiting, two for the press and release of the tap, and one after it.
  EXPECT_EQ(Time::frameCount, 5);
}

// At time scale 0 a wait measured in game time would not end. It counts 30 frames instead, and
// "wait 0" adds none, or the count would be 31.
TEST_F(ScriptDriverTest, WaitCountsFramesEvenWhenTimeIsStopped) {
  Time::timeScale = 0;
  EXPECT_EQ(Run("wait 0.5\nwait 0"), ScriptDriver::Result::Finished);
  EXPECT_EQ(Time::frameCount, 30);
  EXPECT_DOUBLE_EQ(Time::time, 0.0);
}

TEST_F(ScriptDriverTest, ScreenshotWaitsForARenderedFrameAndQuitStops) {
  std::vector<long long> shotAt;
  ScriptBackend b;
  // The callback answers true for success. Its second parameter is where a failing one would put
  // the reason, as the press callback in the next test does.
  b.screenshot = [&](const std::string&, std::string&) {
    shotAt.push_back(Time::frameCount);
    return true;
  };
  EXPECT_EQ(Run("screenshot a.png\nframes 2\nscreenshot b.png\nquit\nframes 10", b), ScriptDriver::Result::Quit);
  // The first shot has no frame to show yet, so the driver runs one and shoots at 1. After "frames
  // 2" frame 3 has already been rendered, so the second shot is taken there without another frame.
  EXPECT_EQ(shotAt, (std::vector<long long>{1, 3}));
  EXPECT_EQ(Time::frameCount, 3);
  EXPECT_EQ(driver->Step(), ScriptDriver::Result::Quit);  // stays over
}

TEST_F(ScriptDriverTest, FailuresNameTheLineAndStopTheScript) {
  ScriptBackend b;
  // The reason written to why becomes the driver's error, with the script line put in front.
  b.press = [](const std::string& name, std::string& why) {
    why = "no active, interactable button " + name;
    return false;
  };
  EXPECT_EQ(Run("frames 1\n\npress Play\nframes 50", b), ScriptDriver::Result::Failed);
  EXPECT_EQ(driver->error(), "script:3: no active, interactable button Play");
  EXPECT_EQ(Time::frameCount, 1);

  // No page provider is set at this point, so the check has no page to compare with. That counts
  // as a failure, not as a pass.
  EXPECT_EQ(Run("expect page Main"), ScriptDriver::Result::Failed);
  EXPECT_NE(driver->error().find("script:1: expected page Main"), std::string::npos) << driver->error();

  std::string page = "Shop";
  // The provider holds page by reference, so the assignment further down changes the answer for
  // the next run without registering it again.
  Automation::SetPageProvider([&] { return page; });
  EXPECT_EQ(Run("expect page Main"), ScriptDriver::Result::Failed);
  EXPECT_EQ(driver->error(), "script:1: expected page Main, the current page is Shop");
  page = "Main";
  EXPECT_EQ(Run("expect page Main"), ScriptDriver::Result::Finished);
}

TEST(ScriptParse, ReadsTextChecksAndUntils) {
  struct Case {
    const char* text;
    ScriptOp op;
    // In the bad table this field holds the start of the expected error instead of a name.
    const char* name;
    // The text to compare with, after the blanks around it are dropped and the two characters \n
    // are turned into a line break.
    const char* expected;
    // The time limit of an until, at 60 frames to the second: 2.5 s gives 150. Without a limit it
    // is 3600 frames, one minute. An explicit 0 stays 0 and does not fall back to that default.
    long long frames;
  } cases[] = {
      {"expect text BestScore/Label BEST 12", ScriptOp::ExpectText, "BestScore/Label", "BEST 12", 0},
      {"expect text /Canvas/A/Title   Two\\nlines  ", ScriptOp::ExpectText, "/Canvas/A/Title", "Two\nlines", 0},
      {"until page GameOverPage", ScriptOp::UntilPage, "GameOverPage", "", 3600},
      {"until popup InformationPopup 2.5", ScriptOp::UntilPopup, "InformationPopup", "", 150},
      {"until page MainPage 0", ScriptOp::UntilPage, "MainPage", "", 0},
  };
  for (const auto& c : cases) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(ParseScript(c.text, cmds, error)) << c.text << ": " << error;
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].op, c.op) << c.text;
    EXPECT_EQ(cmds[0].text, c.name) << c.text;
    EXPECT_EQ(cmds[0].expected, c.expected) << c.text;
    EXPECT_EQ(cmds[0].frames, c.frames) << c.text;
  }
  // The op, expected and frames values are fillers here. The loop over this table reads only the
  // script and the error text.
  const Case bad[] = {
      {"expect text", ScriptOp::Quit, "script:1: expect text needs a path and the text", "", 0},
      {"expect text Score", ScriptOp::Quit, "script:1: expect text needs a path and the text", "", 0},
      {"until", ScriptOp::Quit, "script:1: until: only 'until page NAME [SECONDS]'", "", 0},
      {"until score 3", ScriptOp::Quit, "script:1: until: only", "", 0},
      {"until page", ScriptOp::Quit, "script:1: until page takes a name and at most a number of seconds, got 0", "", 0},
      {"until popup A 1 2", ScriptOp::Quit, "script:1: until popup takes a name and at most", "", 0},
      {"until page A soon", ScriptOp::Quit, "script:1: until: 'soon' is not a number", "", 0},
      {"until page A -1", ScriptOp::Quit, "script:1: until: seconds must not be negative", "", 0},
  };
  for (const auto& c : bad) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, cmds, error)) << c.text;
    EXPECT_EQ(error.rfind(c.name, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST_F(ScriptDriverTest, UntilRunsFramesUntilThePageOrPopupIsUpOrTheTimeRunsOut) {
  // The page turns at frame 10 and a popup opens at frame 20.
  Automation::SetPageProvider([] { return std::string(Time::frameCount >= 10 ? "GameOverPage" : "InGamePage"); });
  // The wanted popup is second in the list, so the check has to look through all open popups and
  // not just the first.
  Automation::SetPopupsProvider([] {
    return Time::frameCount >= 20 ? std::vector<std::string>{"Other", "InformationPopup"} : std::vector<std::string>{};
  });
  // The first until ends at frame 10 and the second starts on that same frame, so the script ends
  // at 20. A page check that cost a frame of its own would not change this, but waiting out the
  // full second would: that ends at 60.
  EXPECT_EQ(Run("until page GameOverPage 1\nuntil popup InformationPopup"), ScriptDriver::Result::Finished);
  EXPECT_EQ(Time::frameCount, 20);
  // The condition is tested before the limit, which is why a limit of 0 seconds passes when the
  // popup is already open.
  EXPECT_EQ(Run("until page GameOverPage\nuntil popup InformationPopup 0"), ScriptDriver::Result::Finished);
  EXPECT_EQ(Time::frameCount, 20) << "already up: no frame runs";

  // This takes the frame count back to 0, so the providers, which stay registered, report
  // InGamePage and no popups again. The engine needs a new scene afterwards, and the fixture's
  // scene pointer is not updated, so it must not be used from here on.
  Engine::Instance().Reset();
  auto s = std::make_unique<Scene>("t");
  Engine::Instance().SetScene(std::move(s));
  EXPECT_EQ(Run("frames 2\nuntil page GameOverPage 0.1"), ScriptDriver::Result::Failed);
  EXPECT_EQ(driver->error(), "script:2: until page GameOverPage: not up after 0.1 s (the current page is InGamePage)");
  EXPECT_EQ(Time::frameCount, 8) << "two frames, then six of waiting";
  // 0.05 s is 3 frames, which takes the count from 8 to 11. The popup would open only at 20, so
  // the list in the message is empty.
  EXPECT_EQ(Run("until popup InformationPopup 0.05"), ScriptDriver::Result::Failed);
  EXPECT_EQ(driver->error(), "script:1: until popup InformationPopup: not up after 0.05 s (open popups: none)");
}

TEST_F(ScriptDriverTest, ExpectTextMatchesAPathOrItsEndAndSaysWhatItReads) {
  // Run before a provider is set: having no texts at all gives a different message from having
  // texts of which none matches.
  EXPECT_EQ(Run("expect text Score 3"), ScriptDriver::Result::Failed);
  EXPECT_EQ(driver->error(), "script:1: expected text Score, but the game reports no texts");
  Automation::SetTextsProvider([] {
    return Automation::TextList{{"/Canvas/GameOverPage/Best/Label", "BEST 12"},
                                {"/Canvas/GameOverPage/Score", "7"},
                                {"/Canvas/Popup/Card/Info", "Two\nlines"}};
  });
  // A name without a leading slash matches the end of a path in whole object names: Best/Label and
  // Label fit, est/Label does not. A leading slash makes it a full path, so /Score finds nothing
  // although an object called Score exists deeper down.
  struct Case {
    const char* script;
    const char* error;  // "" when it passes
  } cases[] = {
      {"expect text Best/Label BEST 12", ""},
      {"expect text /Canvas/GameOverPage/Score 7", ""},
      {"expect text Info Two\\nlines", ""},
      {"expect text Label BEST 12", ""},
      {"expect text Best/Label BEST 13", "script:1: expected text Best/Label to read \"BEST 13\", it reads \"BEST 12\""},
      {"expect text est/Label BEST 12", "script:1: expected text est/Label to read \"BEST 12\", but no visible text is est/Label"},
      {"expect text /Score 7", "script:1: expected text /Score to read \"7\", but no visible text is /Score"},
      {"expect text Info Two lines", "script:1: expected text Info to read \"Two lines\", it reads \"Two\\nlines\""},
  };
  for (const auto& c : cases) {
    bool passes = c.error[0] == 0;
    EXPECT_EQ(Run(c.script), passes ? ScriptDriver::Result::Finished : ScriptDriver::Result::Failed) << c.script;
    if (!passes) {
      // A line break in the text that was read is written as \n in the message, which keeps the
      // error on one line.
      EXPECT_EQ(driver->error(), c.error) << c.script;
    }
  }
}

TEST(AutomationDump, DriverKeysThenProviders) {
  // This test has no fixture, so it resets the shared state itself, here and again at its end.
  Automation::Reset();
  Engine::Instance().Reset();
  Time::time = 2.5;
  Time::timeScale = 0.5f;
  Time::frameCount = 150;
  // Providers run after the driver has written its own keys. That order lets this one replace the
  // time scale 0.5 with 1.
  int id = Automation::AddDumpProvider([](Json& out) {
    out["score"] = 12;
    out["timeScale"] = 1;  // a provider may overwrite
  });
  Automation::SetPageProvider([] { return std::string("GameOverPage"); });
  Json out = Json::object();
  Automation::FillDump(out);
  EXPECT_EQ(out["frame"], 150);
  EXPECT_DOUBLE_EQ(out["time"].get<double>(), 2.5);
  EXPECT_EQ(out["score"], 12);
  EXPECT_EQ(out["timeScale"], 1);
  EXPECT_EQ(out["page"], "GameOverPage");
  EXPECT_TRUE(out.contains("deviceTime"));
  // Without a provider the key is left out instead of being written as an empty list, so a reader
  // can tell "not reported" from "none open".
  EXPECT_FALSE(out.contains("popups"));
  EXPECT_FALSE(out.contains("texts"));

  // Popups and texts come from their providers unless a dump provider wrote them.
  Automation::SetPopupsProvider([] { return std::vector<std::string>{"InformationPopup"}; });
  Automation::SetTextsProvider([] { return Automation::TextList{{"/C/A", "x"}, {"/C/B", "y"}, {"/C/A", "z"}}; });
  Json full = Json::object();
  Automation::FillDump(full);
  EXPECT_EQ(DumpCompact(full["popups"]), R"(["InformationPopup"])");
  // /C/A is reported twice, with x and then z. The first one wins.
  EXPECT_EQ(DumpCompact(full["texts"]), R"({"/C/A":"x","/C/B":"y"})");

  Automation::RemoveDumpProvider(id);
  // A fresh object is needed here: FillDump adds to what it is given, so the old score would still
  // be there. With the provider gone, the time scale is the driver's 0.5 again.
  Json again = Json::object();
  Automation::FillDump(again);
  EXPECT_FALSE(again.contains("score"));
  EXPECT_FLOAT_EQ(again["timeScale"].get<float>(), 0.5f);
  Automation::Reset();
  Engine::Instance().Reset();
}

}  // namespace
}  // namespace zorbly
