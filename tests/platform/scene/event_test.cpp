// Multicast events and weak references.
#include "platform/scene/Event.h"

#include "test_support.h"

namespace zorbly {
namespace {

struct Listener : Component {
  std::vector<int> got;
  Event<int>* ev = nullptr;
  void OnValue(int v) { got.push_back(v); }
  void OnceThenLeave(int v) {
    got.push_back(v);
    ev->Remove(this, &Listener::OnceThenLeave);
  }
  void AddAnother(int v) {
    got.push_back(v);
    ev->Add(this, &Listener::OnValue);
  }
  void Other(int v) { got.push_back(-v); }
};

using EventTest = testing::SceneTest;

TEST_F(EventTest, DoubleAddRunsTwiceAndRemoveTakesTheLastMatch) {
  auto* l = scene->CreateGameObject("l")->AddComponent<Listener>();
  Event<int> ev;
  ev.Add(l, &Listener::OnValue);
  ev.Add(l, &Listener::Other);
  ev.Add(l, &Listener::OnValue);
  ev.Raise(1);
  EXPECT_EQ(l->got, (std::vector<int>{1, -1, 1}));
  ev.Remove(l, &Listener::OnValue);  // the last OnValue goes, order of the rest is kept
  l->got.clear();
  ev.Raise(2);
  EXPECT_EQ(l->got, (std::vector<int>{2, -2}));
  ev.Remove(l, &Listener::OnValue);
  ev.Remove(l, &Listener::OnValue);  // nothing left to remove: harmless
  l->got.clear();
  ev.Raise(3);
  EXPECT_EQ(l->got, (std::vector<int>{-3}));
}

TEST_F(EventTest, ChangesDuringARaiseApplyToTheNextRaise) {
  auto* l = scene->CreateGameObject("l")->AddComponent<Listener>();
  Event<int> ev;
  l->ev = &ev;
  ev.Add(l, &Listener::OnceThenLeave);
  ev.Add(l, &Listener::AddAnother);
  ev.Raise(1);
  EXPECT_EQ(l->got, (std::vector<int>{1, 1}));  // the handler added during the raise did not run
  l->got.clear();
  ev.Raise(2);
  EXPECT_EQ(l->got, (std::vector<int>{2, 2}));  // AddAnother, then the OnValue it added
}

TEST_F(EventTest, DestroyedSubscribersAreSkipped) {
  auto* a = scene->CreateGameObject("a")->AddComponent<Listener>();
  auto* b = scene->CreateGameObject("b")->AddComponent<Listener>();
  Event<int> ev;
  ev.Add(a, &Listener::OnValue);
  ev.Add(b, &Listener::OnValue);
  int lambdaCalls = 0;
  ev.Add([&](int) { ++lambdaCalls; }, a);  // lapses with its owner
  scene->DestroyImmediate(a->gameObject);
  ev.Raise(5);  // the sanitizers catch a call into the freed listener
  EXPECT_EQ(b->got, (std::vector<int>{5}));
  EXPECT_EQ(lambdaCalls, 0);
  EXPECT_EQ(ev.Count(), 1u);
}

TEST_F(EventTest, TokensRemoveFreeSubscribersAndEmptyRaiseIsANoOp) {
  Event<> ev;
  ev.Raise();
  int n = 0;
  auto t1 = ev.Add([&] { n += 1; });
  ev.Add([&] { n += 10; });
  ev.Raise();
  ev.Remove(t1);
  ev.Raise();
  EXPECT_EQ(n, 21);
}

TEST_F(EventTest, RefReadsAbsentOnceItsTargetIsGone) {
  GameObject* g = scene->CreateGameObject("g");
  auto* l = g->AddComponent<Listener>();
  Ref<Listener> rl(l);
  Ref<GameObject> rg(g);
  Ref<Component> base(rl);
  Ref<Listener> copy = rl;
  EXPECT_EQ(rl.get(), l);
  EXPECT_EQ(base.get(), l);
  scene->Destroy(g);
  EXPECT_TRUE(rl);  // deferred: alive until the end of the frame
  Frames(1);
  EXPECT_FALSE(rl);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(base);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_TRUE(rl == nullptr);
}

}  // namespace
}  // namespace zorbly
