// Routines and delayed calls.
#include "platform/scene/Routine.h"

#include "platform/time/Time.h"
#include "test_support.h"

namespace zorbly {
namespace {

// Component whose routines and delayed method write what they did, often with the frame number,
// into the log, so that a test can check order and timing by comparing strings.
class Runner : public Component {
 public:
  std::vector<std::string> log;
  int ticks = 0;
  bool flag = false;

  Routine Steps() {
    log.push_back("begin");
    co_await NextFrame();
    log.push_back("frame " + std::to_string(Time::frameCount));
    co_await WaitSeconds(0.5f);
    log.push_back("half " + std::to_string(Time::frameCount));
  }
  // The count goes up before the wait, so starting this routine already adds one tick; each later
  // frame adds one more. It never ends by itself, so something else has to stop it.
  Routine Ticker() {
    while (true) {
      ++ticks;
      co_await NextFrame();
    }
  }
  Routine Inner() {
    log.push_back("inner start");
    co_await WaitSeconds(0.1f);
    log.push_back("inner end");
  }
  Routine Outer() {
    log.push_back("outer start");
    co_await Inner();
    log.push_back("outer end " + std::to_string(Time::frameCount));
  }
  Routine UntilFlag() {
    // The condition reads the flag through the component pointer, so it may only be polled while
    // the component is alive.
    co_await WaitUntil([this] { return flag; });
    log.push_back("flag");
  }
  Routine Real() {
    co_await WaitRealSeconds(0.25f);
    log.push_back("real " + std::to_string(Time::frameCount));
  }
  Routine End() {
    co_await EndOfFrame();
    log.push_back("end of frame " + std::to_string(Time::frameCount));
  }
  Routine SelfDestruct() {
    co_await NextFrame();
    DestroyImmediate(gameObject);  // frees this component while its routine runs
  }
  void Late() { log.push_back("invoked " + std::to_string(Time::frameCount)); }
};

class RoutineTest : public testing::SceneTest {
 protected:
  Runner* Make() { return scene->CreateGameObject("r")->AddComponent<Runner>(); }
};

TEST_F(RoutineTest, RunsSynchronouslyToFirstAwaitThenOnScaledTime) {
  Runner* r = Make();
  r->StartRoutine(r->Steps());
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
  Frames(1);
  EXPECT_EQ(r->log.back(), "frame 1");
  Frames(29);
  EXPECT_EQ(r->log.size(), 2u);
  Frames(1);  // 0.5 s after frame 1 is frame 31
  EXPECT_EQ(r->log.back(), "half 31");
}

TEST_F(RoutineTest, ScaledWaitsHoldAtTimeScaleZeroRealWaitsDoNot) {
  Runner* r = Make();
  r->StartRoutine(r->Steps());
  r->StartRoutine(r->Real());
  Frames(1);
  Time::timeScale = 0;
  Frames(120);
  // At 60 frames a second, 0.25 real seconds is 15 frames, whatever the time scale.
  EXPECT_EQ(r->log.back(), "real 15");
  EXPECT_EQ(r->log.size(), 3u);  // "half" never came
  Time::timeScale = 1;
  Frames(30);
  // The half-second wait began in frame 1 and gained nothing during the 120 stopped frames, so its
  // 30 scaled frames are 122 to 151.
  EXPECT_EQ(r->log.back(), "half 151");
}

TEST_F(RoutineTest, NestedRoutineRunsInPlace) {
  Runner* r = Make();
  r->StartRoutine(r->Outer());
  EXPECT_EQ(r->log, (std::vector<std::string>{"outer start", "inner start"}));
  Frames(6);
  // Inner's 0.1 s wait is 6 frames, and Outer resumes in the same frame in which Inner ends.
  EXPECT_EQ(r->log.back(), "outer end 6");
  EXPECT_EQ(scene->routineCount(), 0u);
}

TEST_F(RoutineTest, StopByHandleByNameAndAll) {
  Runner* r = Make();
  RoutineHandle h = r->StartRoutine(r->Ticker());
  r->StartRoutine("named", r->Ticker());
  Frames(2);
  // Two tickers: one tick each on starting, then two frames with two ticks each.
  EXPECT_EQ(r->ticks, 2 + 4);
  r->StopRoutine(h);
  Frames(1);
  EXPECT_EQ(r->ticks, 7);
  EXPECT_FALSE(r->IsRoutineRunning(h));
  r->StopRoutine("named");
  Frames(2);
  EXPECT_EQ(r->ticks, 7);
  // This start runs up to the first wait and makes ticks 8. Outer likewise logs its two start
  // lines before everything is stopped, so "inner end" must never appear.
  r->StartRoutine(r->Ticker());
  r->StartRoutine(r->Outer());
  r->StopAllRoutines();
  Frames(10);
  EXPECT_EQ(r->ticks, 8);
  EXPECT_EQ(r->log.back(), "inner start");
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndInactiveObjectsCannotStartThem) {
  Runner* r = Make();
  r->StartRoutine(r->Ticker());
  Frames(1);
  r->gameObject->SetActive(false);
  Frames(3);
  EXPECT_EQ(r->ticks, 2);
  r->gameObject->SetActive(true);
  Frames(3);
  EXPECT_EQ(r->ticks, 2);  // a stopped routine stays stopped
  r->gameObject->SetActive(false);
  // The handle tests false and ticks stays at 2, so the body was not even run up to its first
  // wait.
  EXPECT_FALSE(r->StartRoutine(r->Ticker()));
  EXPECT_EQ(r->ticks, 2);
}

TEST_F(RoutineTest, DestroyedOwnerFreesItsRoutinesEvenFromInsideOne) {
  Runner* r = Make();
  r->StartRoutine(r->Ticker());
  // In frame 1 this routine destroys its own component, which also owns the ticker, so both must
  // be gone.
  r->StartRoutine(r->SelfDestruct());
  Frames(3);  // the sanitizers catch any use of the freed component
  EXPECT_EQ(scene->routineCount(), 0u);
  EXPECT_EQ(scene->Find("/r"), nullptr);
}

TEST_F(RoutineTest, WaitUntilEndOfFrameAndInvoke) {
  Runner* r = Make();
  r->StartRoutine(r->UntilFlag());
  r->StartRoutine(r->End());
  r->Invoke(&Runner::Late, 0.5f);
  r->Invoke(&Runner::Late, 0.5f);  // a second call does not cancel the first
  EXPECT_TRUE(r->IsInvoking());
  Frames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"end of frame 1"}));
  r->flag = true;
  Frames(30);
  // The flag is seen in frame 2, well before the two delayed calls, which fire 0.5 s or 30 frames
  // after they were set.
  EXPECT_EQ(r->log, (std::vector<std::string>{"end of frame 1", "flag", "invoked 30", "invoked 30"}));
  EXPECT_FALSE(r->IsInvoking());
}

}  // namespace
}  // namespace zorbly
