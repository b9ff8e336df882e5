// Call points, activation and destruction in frame order.
#include "platform/scene/Reflection.h"
#include "platform/time/Time.h"
#include "test_support.h"

namespace zorbly {
namespace {

using testing::Journal;
// Journal of the running fixture. Probes write through it without a null check, so SetUp must set
// it before a probe is activated.
Journal* gJournal = nullptr;

// Writes one "label:callback" line for each engine call it receives, so a test can compare whole
// sequences, or count and search single lines.
class Probe : public Component {
 public:
  std::string label = "p";
  void Awake() override { gJournal->Add(label + ":Awake"); }
  void OnEnable() override { gJournal->Add(label + ":OnEnable"); }
  void Start() override { gJournal->Add(label + ":Start"); }
  void Update() override { gJournal->Add(label + ":Update"); }
  void FixedUpdate() override { gJournal->Add(label + ":FixedUpdate"); }
  void LateUpdate() override { gJournal->Add(label + ":LateUpdate"); }
  void OnDisable() override { gJournal->Add(label + ":OnDisable"); }
  void OnDestroy() override { gJournal->Add(label + ":OnDestroy"); }
};

class FrameTest : public testing::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    gJournal = &journal;
  }
  // Switching the object on at the end runs Awake and OnEnable before this returns, provided the
  // parent is active. Under an inactive parent both wait until the parent is switched on. Start is
  // left for the next frame.
  Probe* MakeProbe(const std::string& label, Transform* parent = nullptr) {
    // Built switched off so the label is set before Awake.
    auto* g = scene->CreateGameObject(label, parent);
    g->SetActive(false);
    auto* p = g->AddComponent<Probe>();
    p->label = label;
    g->SetActive(true);
    return p;
  }
  Journal journal;
};

// Awake and OnEnable come from activation itself, with no frame run. Start comes in the first
// frame ahead of the fixed step, and the second frame shows that it is not repeated.
TEST_F(FrameTest, StartRunsBeforeTheFirstUpdateAndFixedBeforeUpdate) {
  MakeProbe("a");
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  journal.lines.clear();
  Frames(1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
  journal.lines.clear();
  Frames(1);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));

  // Started only once it can run: switched on, or its object activated, after frames went by.
  Probe* off = MakeProbe("off");
  // This probe is already awake but has not seen a frame, so its Start is still pending when it is
  // switched off.
  off->SetEnabled(false);
  Probe* asleep = MakeProbe("asleep");
  asleep->gameObject->SetActive(false);
  Frames(2);
  // Also guards against an early Start: had one run in the two frames above, its line would be
  // wiped here and the count of 1 below would fail.
  journal.lines.clear();
  off->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(journal.Count("off:Start"), 1);
  EXPECT_EQ(journal.Count("asleep:Start"), 0);
  asleep->gameObject->SetActive(true);
  Frames(1);
  EXPECT_EQ(journal.Count("asleep:Start"), 1);
  // The journal was not cleared since the previous count, so 1 means the second frame did not
  // start it again.
  EXPECT_EQ(journal.Count("off:Start"), 1);
}

TEST_F(FrameTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  struct Killer : Component {
    GameObject* victim = nullptr;
    bool sawVictimAfterDestroy = false;
    void Update() override {
      if (!victim) return;
      Destroy(victim);
      sawVictimAfterDestroy = victim->GetComponent<Probe>() != nullptr;  // still alive this frame
      // The object is gone once the frame ends, so the raw pointer must not be kept for a later
      // Update.
      victim = nullptr;
    }
  };
  Probe* target = MakeProbe("t");
  Ref<Probe> ref(target);
  auto* k = scene->CreateGameObject("k")->AddComponent<Killer>();
  k->victim = target->gameObject;
  Frames(1);
  EXPECT_TRUE(k->sawVictimAfterDestroy);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(journal.Has("t:Update"));  // ran in the frame it was destroyed
  EXPECT_LT(journal.IndexOf("t:OnDisable"), journal.IndexOf("t:OnDestroy"));
  EXPECT_EQ(scene->Find("/t"), nullptr);
}

// With the scale at zero Update still runs, but it sees a deltaTime of 0.
TEST_F(FrameTest, TimeScaleZeroStopsFixedStepsButNotUpdate) {
  MakeProbe("a");
  Frames(1);
  journal.lines.clear();
  Time::timeScale = 0;
  Frames(3);
  EXPECT_EQ(journal.Count("a:FixedUpdate"), 0);
  EXPECT_EQ(journal.Count("a:Update"), 3);
  EXPECT_EQ(Time::deltaTime, 0.f);
  Time::timeScale = 1;
  // The three paused frames leave no backlog of fixed steps to catch up on, hence one call and not
  // four.
  Frames(1);
  EXPECT_EQ(journal.Count("a:FixedUpdate"), 1);  // exactly one 1/60 s step per headless frame
}

// 60 frames of 1/60 s make one second whatever the real speed of the machine. The totals hold only
// if clocks and frame counter start from zero for this test.
TEST_F(FrameTest, HeadlessFramesAdvanceExactlyOneSixtieth) {
  Frames(60);
  EXPECT_NEAR(Time::time, 1.0, 1e-5);
  EXPECT_NEAR(Time::realtimeSinceStartup, 1.0, 1e-9);
  EXPECT_EQ(Time::frameCount, 60);
}

TEST_F(FrameTest, ActivationFollowsParentsAndWakesLazily) {
  Probe* parent = MakeProbe("parent");
  parent->gameObject->SetActive(false);
  // The child's own flag is on, but the parent is off, so it is inactive in the hierarchy and its
  // Awake is held back.
  Probe* child = MakeProbe("child", parent->transform());
  EXPECT_FALSE(child->gameObject->activeInHierarchy());
  EXPECT_FALSE(journal.Has("child:Awake"));  // never active yet: not awake
  parent->gameObject->SetActive(true);
  EXPECT_TRUE(journal.Has("child:Awake"));
  EXPECT_TRUE(child->gameObject->activeInHierarchy());
  journal.lines.clear();
  // Child first: by the time the parent goes off the child is already inactive, so it gets no
  // second OnDisable.
  child->gameObject->SetActive(false);
  parent->gameObject->SetActive(false);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"child:OnDisable", "parent:OnDisable"}));
  journal.lines.clear();
  parent->gameObject->SetActive(true);  // child stays off by its own flag
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"parent:OnEnable"}));
  EXPECT_FALSE(child->gameObject->activeInHierarchy());
}

TEST_F(FrameTest, DisabledComponentSkipsUpdateAndTogglesEnableCalls) {
  Probe* p = MakeProbe("a");
  Frames(1);
  journal.lines.clear();
  p->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:OnDisable"}));
  journal.lines.clear();
  p->SetEnabled(true);
  Frames(1);
  // Re-enabling repeats OnEnable only. Awake and Start belong to the first activation and the
  // first frame, both already past.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:OnEnable", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(FrameTest, DestroyImmediateFreesChildrenAndClearsRefs) {
  Probe* root = MakeProbe("root");
  Probe* kid = MakeProbe("kid", root->transform());
  Ref<GameObject> kidObj(kid->gameObject);
  Ref<Transform> rootT(root->transform());
  size_t before = scene->objectCount();
  scene->DestroyImmediate(root->gameObject);
  EXPECT_FALSE(kidObj);
  EXPECT_FALSE(rootT);
  // Two fewer, the root and its child, because destroying an object takes its subtree along.
  EXPECT_EQ(scene->objectCount(), before - 2);
  EXPECT_TRUE(journal.Has("kid:OnDestroy"));
  // No frame ran before the destruction, so a kid:Update line could only come from a freed probe
  // still on some update list.
  Frames(2);  // nothing left to run
  EXPECT_FALSE(journal.Has("kid:Update"));
}

TEST_F(FrameTest, ApplicationPauseReachesActiveComponentsInTheNextFrame) {
  struct Pausable : Component {
    std::vector<bool> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p); }
  };
  auto* a = scene->CreateGameObject("a")->AddComponent<Pausable>();
  auto* off = scene->CreateGameObject("off")->AddComponent<Pausable>();
  off->gameObject->SetActive(false);
  // Queuing calls nothing by itself; the value is delivered when the next frame runs. One frame
  // per value gives the order true, false.
  Engine::Instance().QueueApplicationPause(true);
  EXPECT_TRUE(a->seen.empty());
  Frames(1);
  Engine::Instance().QueueApplicationPause(false);
  Frames(1);
  EXPECT_EQ(a->seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(off->seen.empty());
}

TEST_F(FrameTest, TransformWorldSpaceFollowsParentRotationAndScale) {
  auto* p = scene->CreateGameObject("p");
  p->transform->SetLocalPosition({10, 0, 0});
  p->transform->SetLocalRotation(90);
  p->transform->SetLocalScale({2, 2, 1});
  auto* c = scene->CreateGameObject("c", p->transform);
  c->transform->SetLocalPosition({1, 0, 0});
  // Local (1, 0) is scaled by 2 to (2, 0), turned 90 degrees to (0, 2), then moved by the parent's
  // (10, 0) to (10, 2).
  Vector3 w = c->transform->position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(c->transform->rotation(), 90, 1e-5);
  // The inverse path: (10, 4) less the parent's (10, 0) is (0, 4), turned back by 90 degrees (4,
  // 0), and divided by the scale 2 gives local (2, 0).
  c->transform->SetPosition({10, 4, 0});
  EXPECT_NEAR(c->transform->localPosition().x, 2, 1e-5);
  EXPECT_NEAR(c->transform->localPosition().y, 0, 1e-5);
  c->transform->SetParent(nullptr, true);  // keeps its world place
  EXPECT_NEAR(c->transform->position().y, 4, 1e-5);
  // Without a parent the local scale must carry what the parent supplied, 1 * 2 = 2.
  EXPECT_NEAR(c->transform->localScale().x, 2, 1e-5);
}

}  // namespace
}  // namespace zorbly
