// The walls and lid behind the course, and the ball that somehow gets out of it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/EventManager.h"
#include "levels/CourseCap.h"
#include "levels/LevelLoader.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "player/PlayerManager.h"

namespace zorbly {
namespace {

class CourseCapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    ClearPrefabCache();
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    auto owned = std::make_unique<Scene>("cap");
    scene = owned.get();
    Engine::Instance().SetScene(std::move(owned));
    GameObject* original = LoadPrefab("prefabs/world/LevelLoader");
    ASSERT_TRUE(original);
    loader = scene->Instantiate(*original)->GetComponent<LevelLoader>();
    cap = loader->GetComponentInChildren<CourseCap>();
    ASSERT_TRUE(cap);
    lid = cap->transform()->Find("Lid");
    ASSERT_TRUE(lid);
    EventManager::Instance().onPlayerDeath.Add(this, &CourseCapTest::OnDeath);
    wasDead = PlayerManager::isPlayerDead;
    PlayerManager::isPlayerDead = false;
  }
  void TearDown() override {
    PlayerManager::isPlayerDead = wasDead;
    Engine::Instance().Reset();
    EventManager::Instance().ClearAll();
    ClearPrefabCache();
    Resources::SetRoot("");
  }
  void OnDeath() {
    ++deaths;
    PlayerManager::isPlayerDead = true;  // as the controller's death handler does
  }
  // A ball like the player's: a dynamic circle under the controller's gravity.
  Rigidbody2D* MakeBall(Vector2 at) {
    GameObject* g = scene->CreateGameObject("Ball");
    g->tag = "ball";
    g->transform->SetPosition(Vector3(at.x, at.y, 0));
    auto* body = g->AddComponent<Rigidbody2D>();
    body->gravityScale = 2.2f;
    auto* c = g->AddComponent<CircleCollider2D>();
    c->SetRadius(0.38f);
    c->SetBounciness(0.35f);
    loader->target = g->transform;
    return body;
  }
  float Direction() const { return loader->directionSetter < 0 ? -1.0f : 1.0f; }
  float OldestNearEdge() const {
    LayerPrefab* oldest = loader->instantiatedObjects.front().get();
    return oldest->transform()->position().y - Direction() * oldest->LayerSize * 0.5f;
  }

  Scene* scene = nullptr;
  LevelLoader* loader = nullptr;
  CourseCap* cap = nullptr;
  Transform* lid = nullptr;
  int deaths = 0;
  bool wasDead = true;
};

TEST_F(CourseCapTest, StandsBehindTheStartOnTheSideTheCourseDoesNotGrowTo) {
  struct Case {
    bool topToBottom;
    float capCentre, lidY;
  };
  for (Case c : {Case{true, 12, 24}, Case{false, -12, -24}, Case{true, 12, 24}}) {
    loader->LoadLevel("Level01", c.topToBottom, 0, true);
    Engine::Instance().Frame();
    EXPECT_NEAR(cap->transform()->position().y, c.capCentre, 1e-4) << "topToBottom " << c.topToBottom;
    EXPECT_NEAR(lid->position().y, c.lidY, 1e-3) << "topToBottom " << c.topToBottom;
    // Clearing the course for the next load leaves the cap.
    loader->Clear();
    Engine::Instance().Frame();
    EXPECT_TRUE(cap->gameObject->activeInHierarchy());
  }
}

// Both directions: as the layers behind the ball go, the cap moves up against the oldest live
// layer, and a ball thrown back past it, hard and sideways, stays between the walls and under
// the lid.
TEST_F(CourseCapTest, FollowsTheOldestLayerAndHoldsABallThrownBackPastIt) {
  for (bool topToBottom : {true, false}) {
    loader->LoadLevel("MainEndless", topToBottom, 0, true);
    Transform* walker = scene->CreateGameObject("Walker")->transform;
    loader->target = walker;
    float dir = topToBottom ? -1.0f : 1.0f;
    // Walk 80 units along the course.
    for (int i = 0; i < 400; ++i) {
      walker->SetPosition(Vector3(0, walker->position().y + dir * 0.3f, 0));
      Engine::Instance().Frame();
      if (std::fabs(walker->position().y) > 80) break;
    }
    float edge = OldestNearEdge();
    ASSERT_GT(std::fabs(edge), 40) << "layers behind the ball were destroyed";
    EXPECT_NEAR(cap->NearEdge(), edge, 1e-4);
    EXPECT_NEAR(cap->transform()->position().y, edge - dir * cap->height * 0.5f, 1e-3);
    EXPECT_NEAR(lid->position().y, edge - dir * cap->height, 1e-3);
    scene->Destroy(walker->gameObject);

    // A ball just behind the oldest layer, thrown away from the course again and again.
    Rigidbody2D* ball = MakeBall({3.0f, edge - dir * 1.0f});
    float worstX = 0, furthest = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
      if (frame % 8 == 0) ball->SetVelocity({frame % 16 ? -6.0f : 6.0f, -dir * 20.0f});
      Engine::Instance().Frame();
      Vector2 p = ball->position();
      worstX = std::max(worstX, std::fabs(p.x));
      furthest = std::max(furthest, (edge - p.y) * dir);
    }
    EXPECT_LE(worstX, cap->halfWidth - 0.38f + 0.02f) << "topToBottom " << topToBottom;
    EXPECT_LE(furthest, cap->height) << "topToBottom " << topToBottom;
    EXPECT_EQ(deaths, 0);
    scene->Destroy(ball->gameObject);
    Engine::Instance().Frame();
  }
}

// A ball in play that is outside the course anyway dies the ordinary death once, and is
// brought back over the course; inside it, or while it is not in play, nothing happens.
TEST_F(CourseCapTest, ABallOutsideTheCourseDies) {
  loader->LoadLevel("Level01", true, 0, true);
  Engine::Instance().Frame();
  const float nearEdge = cap->NearEdge(), farEdge = loader->bottomPosition;
  ASSERT_LT(farEdge, -10);
  struct Case {
    const char* what;
    Vector2 at;
    bool inPlay, dies;
  };
  const Case cases[] = {
      {"inside", {3.5f, farEdge + 3}, true, false},
      {"behind the start, under the lid", {0, nearEdge + 10}, true, false},
      {"past the right wall", {5.0f, farEdge + 3}, true, true},
      {"far out to the left", {-219.0f, -30}, true, true},
      {"past the lid", {0, nearEdge + cap->height + 1}, true, true},
      {"far past the end of the course", {0, farEdge - 500}, true, true},
      {"past a wall while not in play", {9.0f, -5}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    deaths = 0;
    PlayerManager::isPlayerDead = !c.inPlay;
    GameObject* g = scene->CreateGameObject("Ball");
    g->transform->SetPosition(Vector3(c.at.x, c.at.y, 0));
    loader->target = g->transform;
    LogCapture log;
    for (int i = 0; i < 3; ++i) Engine::Instance().Frame();
    EXPECT_EQ(deaths, c.dies ? 1 : 0);
    if (c.dies) {
      EXPECT_TRUE(log.Contains("The ball left the course"));
      EXPECT_LT(std::fabs(g->transform->position().x), cap->halfWidth);
    } else {
      EXPECT_FLOAT_EQ(g->transform->position().x, c.at.x);
    }
    scene->Destroy(g);
    Engine::Instance().Frame();
  }
}

}  // namespace
}  // namespace zorbly
