// Prefab copies: how a copy is made, reference remapping, component look-ups through other
// bases, the block pool.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/io/LogCapture.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/Reflection.h"
#include "test_support.h"

namespace zorbly {
namespace {

class Linker : public Component {
 public:
  Ref<GameObject> target;
  Ref<Linker> peer;
};
const bool kLinker = RegisterComponent<Linker>("CopyTestLinker", [](FieldList<Linker>& f) {
  f.Add("target", &Linker::target);
  f.Add("peer", &Linker::peer);
});

// Two configured fields (one a reference) and state of a running object, which is not
// reflected; the copy hook records what the copy held when it was called.
class Counter : public Component {
 public:
  int start = 0;
  Ref<GameObject> target;
  int count = 0;
  const Component* clonedFrom = nullptr;
  int startWhenCloned = -1;
  GameObject* targetWhenCloned = nullptr;
  void OnCloned(const Component& original) override {
    clonedFrom = &original;
    startWhenCloned = start;
    targetWhenCloned = target.get();
  }
};
const bool kCounter = RegisterComponent<Counter>("CopyTestCounter", [](FieldList<Counter>& f) {
  f.Add("start", &Counter::start);
  f.Add("target", &Counter::target);
});

// A second, non-first base: look-ups through it need a pointer adjustment.
struct Tagged {
  virtual ~Tagged() = default;
  int mark = 0;
};
class Plain : public Component {
 public:
  double pad[3] = {0, 0, 0};
};
class TaggedA : public Component, public Tagged {
 public:
  int a = 1;
};
class TaggedB : public Plain, public Tagged {
 public:
  int b = 2;
};

using CopyTest = testing::SceneTest;

TEST_F(CopyTest, ACopyIsAFreshComponentWithTheReflectedFieldsThenTheHook) {
  GameObject* original = scene->CreateGameObject("Original");
  GameObject* child = scene->CreateGameObject("Child", original->transform);
  auto* c = original->AddComponent<Counter>();
  c->start = 5;
  c->target = child;
  c->count = 9;  // a running object's own: a copy starts from the default
  c->SetEnabled(false);
  // A type that is not registered has no reflected fields to copy: it is left out, with an error.
  original->AddComponent<Plain>();
  LogCapture log;
  GameObject* copy = scene->Instantiate(*original);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(log.Contains("Instantiate: a component on Original is of a type never registered"));
  EXPECT_EQ(copy->GetComponent<Plain>(), nullptr);
  auto* k = copy->GetComponent<Counter>();
  ASSERT_NE(k, nullptr);
  GameObject* copiedChild = copy->transform->GetChild(0)->gameObject;
  EXPECT_EQ(k->start, 5);
  EXPECT_EQ(k->target.get(), copiedChild);
  EXPECT_EQ(k->count, 0);
  EXPECT_FALSE(k->enabled());
  // The hook comes last: fields written and references already pointing into the copy.
  EXPECT_EQ(k->clonedFrom, c);
  EXPECT_EQ(k->startWhenCloned, 5);
  EXPECT_EQ(k->targetWhenCloned, copiedChild);
  EXPECT_EQ(c->clonedFrom, nullptr);
}

TEST_F(CopyTest, ReferencesLeavingTheOriginalKeepTheirTarget) {
  // Two originals; the second points into the first one's tree and at itself.
  GameObject* first = scene->CreateGameObject("First");
  GameObject* firstChild = scene->CreateGameObject("Child", first->transform);
  GameObject* second = scene->CreateGameObject("Second");
  GameObject* secondChild = scene->CreateGameObject("Child", second->transform);
  auto* l1 = first->AddComponent<Linker>();
  l1->target = firstChild;
  auto* l2 = second->AddComponent<Linker>();
  l2->target = firstChild;  // outside the second tree
  auto* l2c = secondChild->AddComponent<Linker>();
  l2c->peer = l2;           // inside
  l2c->target = first;      // outside

  // Copy the first tree (its objects were entered in that copy's look-up), then the second:
  // the outside references must not be taken for entries of the earlier copy.
  GameObject* copy1 = scene->Instantiate(*first);
  GameObject* copy2 = scene->Instantiate(*second);
  ASSERT_NE(copy1, nullptr);
  ASSERT_NE(copy2, nullptr);
  EXPECT_EQ(copy1->GetComponent<Linker>()->target.get(), copy1->transform->GetChild(0)->gameObject);
  auto* c2 = copy2->GetComponent<Linker>();
  auto* c2child = copy2->transform->GetChild(0)->gameObject->GetComponent<Linker>();
  EXPECT_EQ(c2->target.get(), firstChild);
  EXPECT_EQ(c2child->peer.get(), c2);
  EXPECT_EQ(c2child->target.get(), first);

  // A copy of a copy maps onto itself, and the copy it came from keeps its own links.
  GameObject* copy3 = scene->Instantiate(*copy2);
  auto* c3child = copy3->transform->GetChild(0)->gameObject->GetComponent<Linker>();
  EXPECT_EQ(c3child->peer.get(), copy3->GetComponent<Linker>());
  EXPECT_EQ(c3child->target.get(), first);
  EXPECT_EQ(c2child->peer.get(), c2);

  // References read as absent once their target is destroyed, handles made late included.
  Ref<GameObject> late(copy3);
  scene->DestroyImmediate(copy3);
  EXPECT_EQ(late.get(), nullptr);
}

TEST_F(CopyTest, LookUpsThroughAnotherBaseFindTheRightObject) {
  GameObject* g = scene->CreateGameObject("G");
  auto* plain = g->AddComponent<Plain>();
  auto* b = g->AddComponent<TaggedB>();
  auto* a = g->AddComponent<TaggedA>();
  a->mark = 10;
  b->mark = 20;
  // Asked repeatedly and in turn, so remembered answers are used for each type.
  for (int round = 0; round < 3; ++round) {
    auto all = g->GetComponents<Tagged>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], static_cast<Tagged*>(b));
    EXPECT_EQ(all[1], static_cast<Tagged*>(a));
    EXPECT_EQ(all[0]->mark, 20);
    EXPECT_EQ(all[1]->mark, 10);
    EXPECT_EQ(g->GetComponent<TaggedA>(), a);
    EXPECT_EQ(g->GetComponent<Plain>(), plain);  // the first Plain, not the TaggedB after it
    EXPECT_EQ(scene->FindObjectOfType<TaggedB>(), b);
  }
  EXPECT_EQ(FastCast<Tagged>(static_cast<Component*>(plain)), nullptr);
  EXPECT_EQ(FastCast<Tagged>(static_cast<Component*>(nullptr)), nullptr);
  EXPECT_EQ(g->GetComponent<Linker>(), nullptr);
}

TEST(ObjectPoolTest, FreedBlocksComeBackForTheirSizeOnly) {
  const size_t sizes[] = {1, 16, 17, 48, 200, ObjectPool::kMaxBlock};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    void* p = ObjectPool::Allocate(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    size_t before = ObjectPool::FreeCount(n);
    ObjectPool::Free(p, n);
    EXPECT_EQ(ObjectPool::FreeCount(n), before + 1);
    EXPECT_EQ(ObjectPool::Allocate(n), p);  // the same size class takes it back
    EXPECT_EQ(ObjectPool::FreeCount(n), before);
    ObjectPool::Free(p, n);
  }
  // Live blocks never overlap, across size classes and slabs.
  std::set<std::uintptr_t> starts;
  std::vector<std::pair<void*, size_t>> live;
  for (int i = 0; i < 3000; ++i) {
    size_t n = 16 + static_cast<size_t>(i % 7) * 40;
    void* p = ObjectPool::Allocate(n);
    std::memset(p, 0xAB, n);
    EXPECT_TRUE(starts.insert(reinterpret_cast<std::uintptr_t>(p)).second);
    live.emplace_back(p, n);
  }
  std::sort(live.begin(), live.end());
  for (size_t i = 1; i < live.size(); ++i)
    EXPECT_LE(static_cast<char*>(live[i - 1].first) + live[i - 1].second, static_cast<char*>(live[i].first));
  for (auto& [p, n] : live) ObjectPool::Free(p, n);
  // Beyond the largest class the general allocator serves (and frees) the block.
  void* big = ObjectPool::Allocate(ObjectPool::kMaxBlock + 1);
  std::memset(big, 0, ObjectPool::kMaxBlock + 1);
  ObjectPool::Free(big, ObjectPool::kMaxBlock + 1);
  EXPECT_EQ(ObjectPool::FreeCount(ObjectPool::kMaxBlock + 1), 0u);
}

}  // namespace
}  // namespace zorbly
