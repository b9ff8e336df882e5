// Physics layer: bodies, shapes, contact callbacks and their safety, queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

// Shared journal of callbacks: "who:Kind:otherTag".
std::vector<std::string> gLog;

// Turns physics callbacks into journal lines and keeps the details of the latest collision. Tests
// count the lines afterwards, or set action to react from inside a callback.
class Recorder : public Component {
 public:
  std::string who;
  std::function<void(Recorder*, const std::string&)> action;  // runs after logging
  // The last* fields are overwritten by every collision callback, enter, stay and exit alike;
  // trigger callbacks leave them alone.
  Vector2 lastRelVel;
  std::vector<ContactPoint2D> lastContacts;
  GameObject* lastOther = nullptr;
  Rigidbody2D* lastOtherBody = nullptr;

  void OnCollisionEnter2D(const Collision2D& c) override { Collision("CollisionEnter", c); }
  void OnCollisionStay2D(const Collision2D& c) override { Collision("CollisionStay", c); }
  void OnCollisionExit2D(const Collision2D& c) override { Collision("CollisionExit", c); }
  void OnTriggerEnter2D(Collider2D* o) override { Trigger("TriggerEnter", o); }
  void OnTriggerStay2D(Collider2D* o) override { Trigger("TriggerStay", o); }
  void OnTriggerExit2D(Collider2D* o) override { Trigger("TriggerExit", o); }

 private:
  // The collision is seen from the receiver's side: gameObject, rigidbody and collider's owner
  // belong to the other object. A failed ASSERT leaves just this function, so a null collider is
  // reported without being dereferenced.
  void Collision(const std::string& kind, const Collision2D& c) {
    ASSERT_NE(c.otherCollider, nullptr);
    EXPECT_EQ(c.gameObject, c.collider->gameObject);
    lastRelVel = c.relativeVelocity;
    lastContacts = c.contacts;
    lastOther = c.gameObject;
    lastOtherBody = c.rigidbody;
    Note(kind, c.gameObject->tag);
  }
  void Trigger(const std::string& kind, Collider2D* o) { Note(kind, o->gameObject->tag); }
  // The line is written before action runs, so the journal already holds this callback when the
  // action destroys or deactivates something.
  void Note(const std::string& kind, const std::string& tag) {
    gLog.push_back(who + ":" + kind + ":" + tag);
    if (action) action(this, kind);
  }
};

int Count(const std::string& line) {
  int n = 0;
  // The comparison binds tighter than +=, so each match adds 1.
  for (auto& l : gLog) n += l == line;
  return n;
}
int CountPrefix(const std::string& prefix) {
  int n = 0;
  // Searching backwards from position 0 can match only at the start, which makes this a
  // starts-with test.
  for (auto& l : gLog) n += l.rfind(prefix, 0) == 0;
  return n;
}

class PhysicsTest : public ::testing::Test {
 protected:
  // Table tests also call this at the top of each row to get an empty scene, a fresh physics world
  // and a cleared journal.
  void SetUp() override {
    Engine::Instance().Reset();
    Physics2D::Reset();
    gLog.clear();
    auto s = std::make_unique<Scene>("physics");
    // The raw pointer is taken before the move, because s is null afterwards and the engine owns
    // the scene.
    scene = s.get();
    Engine::Instance().SetScene(std::move(s));
  }
  void TearDown() override {
    Engine::Instance().Reset();
    Physics2D::Reset();
  }
  // Tests that reckon in time count 60 frames as one second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Instance().Frame();
  }
  // Builds a collider with no Rigidbody2D, so it does not fall. The tag equals the name because
  // the journal identifies the other object by its tag.
  GameObject* Box(const std::string& name, Vector2 pos, Vector2 size, bool trigger = false) {
    GameObject* g = scene->CreateGameObject(name);
    g->tag = name;
    g->transform->SetLocalPosition({pos.x, pos.y, 0});
    auto* b = g->AddComponent<BoxCollider2D>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    Recorder* r = g->AddComponent<Recorder>();
    r->who = name;
    return g;
  }
  GameObject* Ball(const std::string& name, Vector2 pos, float radius = 0.5f) {
    GameObject* g = scene->CreateGameObject(name);
    g->tag = name;
    g->transform->SetLocalPosition({pos.x, pos.y, 0});
    // Having a body of its own is what makes a ball fall and respond to impulses, unlike a box.
    g->AddComponent<Rigidbody2D>();
    g->AddComponent<CircleCollider2D>()->SetRadius(radius);
    Recorder* r = g->AddComponent<Recorder>();
    r->who = name;
    return g;
  }
  Scene* scene = nullptr;
};

TEST_F(PhysicsTest, BallLandsOnBoxWithOneEnterEachSide) {
  Box("Ground", {0, 0}, {10, 1});
  GameObject* ball = Ball("Ball", {0, 3});
  // The ball falls 2 units before it touches, about 0.64 seconds or 38 frames, so more than a
  // hundred frames remain for the stay callbacks.
  Frames(150);
  EXPECT_EQ(Count("Ball:CollisionEnter:Ground"), 1);
  EXPECT_EQ(Count("Ground:CollisionEnter:Ball"), 1);
  EXPECT_EQ(CountPrefix("Ball:CollisionExit"), 0);
  EXPECT_GT(Count("Ball:CollisionStay:Ground"), 10);
  EXPECT_EQ(CountPrefix("Ball:Trigger"), 0);
  // Resting on top; the transform follows the body.
  EXPECT_NEAR(ball->transform->position().y, 1.0f, 0.03f);
  Recorder* br = ball->GetComponent<Recorder>();
  ASSERT_FALSE(br->lastContacts.empty());
  EXPECT_NEAR(br->lastContacts[0].normal.y, 1.0f, 1e-3f);  // toward the ball
  EXPECT_NEAR(br->lastContacts[0].point.y, 0.5f, 0.03f);
  Recorder* gr = scene->Find("/Ground")->GetComponent<Recorder>();
  // Each side gets the normal pointing toward itself, so the ground sees the ball's normal
  // reversed.
  EXPECT_NEAR(gr->lastContacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(gr->lastOtherBody, ball->GetComponent<Rigidbody2D>());
}

TEST_F(PhysicsTest, ImpactReportsApproachVelocity) {
  Box("Ground", {0, 0}, {10, 1});
  GameObject* ball = Ball("Ball", {0, 3});
  Recorder* r = ball->GetComponent<Recorder>();
  Vector2 atEnter;
  // Stay callbacks overwrite lastRelVel, so the value has to be copied at the moment of the enter.
  r->action = [&](Recorder* self, const std::string& kind) {
    if (kind == "CollisionEnter") atEnter = self->lastRelVel;
  };
  Frames(90);
  // Dropped from 2 units above contact: about sqrt(2 g h) = 6.3 upward relative to the ball.
  EXPECT_GT(atEnter.y, 5.5f);
  EXPECT_LT(atEnter.y, 7.0f);
}

TEST_F(PhysicsTest, SensorReportsEnterStayEveryOverlappingStepAndOneExit) {
  Box("Sensor", {0, 0}, {4, 1}, true);
  GameObject* ball = Ball("Ball", {0, 3}, 0.25f);
  ball->GetComponent<Rigidbody2D>()->initialVelocity = {0, -4};
  int overlapSteps = 0;
  // The ball counts as overlapping while its centre is between -0.76 and 0.76: 0.5 for the
  // sensor's half height, 0.01 for the skin and 0.25 for the radius.
  for (int i = 0; i < 120; ++i) {
    // Box2D tests overlap at the start of a step, with the pose the last step left.
    float y = ball->transform->position().y;
    // Box2D gives polygons a skin of 0.01 units.
    bool overlapping = y - 0.25f < 0.51f && y + 0.25f > -0.51f;
    // Remembering the journal length limits the count below to lines added by this one frame.
    size_t before = gLog.size();
    Frames(1);
    int reported = 0;
    for (size_t k = before; k < gLog.size(); ++k)
      reported += gLog[k] == "Ball:TriggerEnter:Sensor" || gLog[k] == "Ball:TriggerStay:Sensor";
    // An overlapping step reports either an enter or a stay, never both and never neither.
    EXPECT_EQ(reported, overlapping ? 1 : 0) << "step " << i << " y " << y;
    overlapSteps += overlapping;
  }
  EXPECT_EQ(Count("Ball:TriggerEnter:Sensor"), 1);
  EXPECT_EQ(Count("Sensor:TriggerEnter:Ball"), 1);
  EXPECT_GE(Count("Ball:TriggerStay:Sensor"), 1);
  // The first overlapping step is the enter, so the stays number one fewer.
  EXPECT_EQ(Count("Ball:TriggerStay:Sensor"), overlapSteps - 1);
  EXPECT_EQ(Count("Ball:TriggerExit:Sensor"), 1);
  EXPECT_EQ(Count("Sensor:TriggerExit:Ball"), 1);
  EXPECT_EQ(CountPrefix("Ball:Collision"), 0);
  EXPECT_LT(ball->transform->position().y, -2.0f);  // passed through
}

// The x checks use exact equality on purpose: a frozen axis may not drift even by a rounding
// error, though the tilted box pushes the ball sideways.
TEST_F(PhysicsTest, FreezeXHoldsXExactlyUnderImpulseAndSlope) {
  GameObject* slope = Box("Slope", {1.25f, -1}, {6, 0.5f});
  slope->transform->SetLocalRotation(30);
  GameObject* ball = Ball("Ball", {1.25f, 2});
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->freezePositionX = true;
  Frames(1);
  rb->AddImpulse({5, 0});
  // Read before the next step, so the frozen axis must already have discarded the impulse.
  EXPECT_EQ(rb->velocity().x, 0.f);
  Frames(120);
  EXPECT_GE(Count("Ball:CollisionEnter:Slope"), 1);  // it did land on the slope
  EXPECT_EQ(ball->transform->position().x, 1.25f);
  EXPECT_EQ(rb->position().x, 1.25f);
  EXPECT_EQ(rb->velocity().x, 0.f);
  EXPECT_LT(ball->transform->position().y, 1.5f);  // y still free
}

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
  GameObject* ball = Ball("Ball", {0, 0}, 2.0f);  // large shape: mass is set, not derived
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->gravityScale = 0;
  rb->mass = 2.5f;
  // Velocity changes by impulse over mass at once, with no step in between: 3 / 2.5 = 1.2 and 4 /
  // 2.5 = 1.6.
  rb->AddImpulse({3, 4});
  EXPECT_NEAR(rb->velocity().x, 1.2f, 1e-5f);
  EXPECT_NEAR(rb->velocity().y, 1.6f, 1e-5f);
  rb->SetMass(5);
  // With mass 5 this adds 5 / 5 = 1 to the earlier 1.2, giving 2.2; changing the mass leaves the
  // existing velocity as it was.
  rb->AddForce({5, 0}, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2.2f, 1e-5f);
  Frames(60);  // no drag, no gravity: one second at that velocity
  EXPECT_NEAR(ball->transform->position().x, 2.2f, 1e-3f);
  EXPECT_NEAR(ball->transform->position().y, 1.6f, 1e-3f);
}

TEST_F(PhysicsTest, GravityScale) {
  struct Case {
    float scale;
    float expectVy;  // after one second
  } cases[] = {{0, 0}, {1, -9.81f}, {2, -19.62f}};
  for (auto& c : cases) {
    // Starts each row in a new scene, so balls from earlier rows cannot interfere.
    SetUp();
    GameObject* ball = Ball("Ball", {0, 5});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->gravityScale = c.scale;
    Frames(60);
    EXPECT_NEAR(rb->velocity().y, c.expectVy, 0.02f) << c.scale;
    // Without gravity nothing acts on the ball, so its position must be untouched, not just close.
    if (c.scale == 0) {
      EXPECT_EQ(ball->transform->position().y, 5.f);
      EXPECT_EQ(ball->transform->position().x, 0.f);
    }
  }
}

TEST_F(PhysicsTest, StaticColliderMovedByCodeIsHitAtItsNewPlace) {
  // The box sits in a parent, as course layers do; moving the parent moves the box.
  GameObject* layer = scene->CreateGameObject("Layer");
  GameObject* box = Box("Ground", {0, 0}, {2, 1});
  // The false keeps the local position; the layer is still at the origin, so the box stays at {0,
  // 0}.
  box->transform->SetParent(layer->transform, false);
  // The ball starts above empty space at x = 5 and can land only if the box really arrives there.
  GameObject* ball = Ball("Ball", {5, 3});
  Frames(2);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), box->GetComponent<BoxCollider2D>());
  layer->transform->SetLocalPosition({5, 0, 0});
  // No frame runs between the move and these queries, so a query must itself take in pending
  // transform changes.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), box->GetComponent<BoxCollider2D>());
  Frames(120);
  EXPECT_EQ(Count("Ball:CollisionEnter:Ground"), 1);
  EXPECT_NEAR(ball->transform->position().y, 1.0f, 0.03f);
  // A dynamic body moved by code teleports.
  ball->transform->SetLocalPosition({-20, 10, 0});
  Frames(1);
  EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->position().x, -20.f, 1e-4f);
  EXPECT_LT(ball->transform->position().y, 10.f);
  // Teleporting away ends the contact, and the ball must still hear its exit.
  EXPECT_EQ(Count("Ball:CollisionExit:Ground"), 1);
}

// Only what code changed is looked at before a step: every kind of change made after the world
// has stepped must still reach Box2D, however deep in a hierarchy, and the unchanged colliders
// must stay put.
TEST_F(PhysicsTest, StaticCollidersPickUpEveryChangeMadeBetweenSteps) {
  GameObject* moved = Box("Moved", {0, 0}, {1, 1});
  GameObject* grown = Box("Grown", {0, 5}, {1, 1});
  GameObject* turned = Box("Turned", {0, 10}, {2, 0.2f});
  GameObject* adopted = Box("Adopted", {0, 15}, {1, 1});
  // The control: nothing below touches this box, so it must be found where it started.
  GameObject* still = Box("Still", {0, 20}, {1, 1});
  GameObject* round = scene->CreateGameObject("Round");
  round->transform->SetLocalPosition({0, 25, 0});
  auto* circle = round->AddComponent<CircleCollider2D>();
  GameObject* layer = scene->CreateGameObject("Layer");
  layer->transform->SetLocalPosition({10, 0, 0});
  // Two levels under a moved root, as the pieces of a course layer are.
  GameObject* course = scene->CreateGameObject("Course");
  GameObject* group = scene->CreateGameObject("Group", course->transform);
  GameObject* deep = Box("Deep", {0, 30}, {1, 1});
  deep->transform->SetParent(group->transform, false);
  // Moved and then gone before the step: the world must not look at it.
  GameObject* gone = Box("Gone", {0, 35}, {1, 1});
  GameObject* goneParent = scene->CreateGameObject("GoneParent");
  GameObject* goneChild = Box("GoneChild", {0, 40}, {1, 1});
  goneChild->transform->SetParent(goneParent->transform, false);
  Frames(3);
  auto at = [](Vector2 p) { return Physics2D::OverlapPoint(p); };
  // Baseline probes, so that the later misses prove a move and not a collider that was never
  // there.
  ASSERT_EQ(at({0, 30}), deep->GetComponent<BoxCollider2D>());
  ASSERT_EQ(at({0, 0}), moved->GetComponent<BoxCollider2D>());
  ASSERT_EQ(at({0.9f, 10}), turned->GetComponent<BoxCollider2D>());

  moved->transform->SetLocalPosition({3, 0, 0});
  // The half width becomes 2, so the probe at x = 1.5 hits, where the old half width of 0.5 would
  // miss.
  grown->GetComponent<BoxCollider2D>()->SetSize({4, 1});
  // The box is 2 by 0.2. Turned upright it reaches 1 unit up and 0.1 sideways, so {0.9, 10}
  // becomes empty and {0, 10.9} filled.
  turned->transform->SetLocalRotation(90);
  // The true keeps the world position: at x = 0 under a layer at x = 10, the local x becomes -10.
  // Moving the layer to 20 then puts the box at 10, where it is probed.
  adopted->transform->SetParent(layer->transform, true);
  layer->transform->SetLocalPosition({20, 0, 0});  // the adopted box goes along
  circle->SetRadius(2);
  // Only the root moves; the box two levels below has to follow from {0, 30} to {-10, 30}.
  course->transform->SetLocalPosition({-10, 0, 0});
  gone->transform->SetLocalPosition({5, 35, 0});
  // The object was changed and then destroyed with no step in between, so the pending change must
  // not lead to a dead collider. The next three lines repeat this for a child destroyed along with
  // its parent.
  scene->DestroyImmediate(gone);
  goneChild->transform->SetLocalPosition({5, 40, 0});
  goneParent->transform->SetLocalScale({2, 2, 1});
  scene->DestroyImmediate(goneParent);
  Frames(2);
  EXPECT_EQ(at({0, 0}), nullptr);
  EXPECT_EQ(at({3, 0}), moved->GetComponent<BoxCollider2D>());
  EXPECT_EQ(at({1.5f, 5}), grown->GetComponent<BoxCollider2D>());
  EXPECT_EQ(at({0.9f, 10}), nullptr);
  EXPECT_EQ(at({0, 10.9f}), turned->GetComponent<BoxCollider2D>());
  EXPECT_EQ(at({0, 15}), nullptr);
  EXPECT_EQ(at({10, 15}), adopted->GetComponent<BoxCollider2D>());
  EXPECT_EQ(at({0, 20}), still->GetComponent<BoxCollider2D>());
  EXPECT_EQ(at({0, 26.5f}), circle);
  EXPECT_EQ(at({0, 30}), nullptr);
  EXPECT_EQ(at({-10, 30}), deep->GetComponent<BoxCollider2D>());
  // Probes where the destroyed boxes had been moved to; finding one would mean it was brought
  // back.
  EXPECT_EQ(at({5, 35}), nullptr);
  EXPECT_EQ(at({5, 40}), nullptr);

  // Settings too: a ball (no bounce of its own) dropped on a box made bouncy after the first
  // steps bounces back up.
  GameObject* pad = Box("Pad", {30, 0}, {4, 1});
  // The pad has to exist in the stepped world first, so that the bounciness arrives as a later
  // change and not at creation.
  Frames(2);
  pad->GetComponent<BoxCollider2D>()->SetBounciness(1);
  GameObject* ball = Ball("Ball", {30, 3});
  float lowest = 10;
  bool rose = false;
  for (int i = 0; i < 90 && !rose; ++i) {
    Frames(1);
    float y = ball->transform->position().y;
    // The ball touches the pad with its centre near 1.0. It counts as bounced once some earlier
    // frame was below 1.2 and this one is over 0.5 higher than the lowest so far, hence the
    // minimum is updated afterwards.
    rose = lowest < 1.2f && y > lowest + 0.5f;
    lowest = std::min(lowest, y);
  }
  EXPECT_TRUE(rose);
}

// Destroying or deactivating from inside a callback, on either side.
TEST_F(PhysicsTest, DestroyOrDeactivateInsideCallbacksIsSafe) {
  // Deferred destruction leaves the object alive for the rest of the frame; the Now variants
  // remove it in the middle of callback delivery.
  enum What { DestroyBallDeferred, DestroyBallNow, DestroyGroundNow, DeactivateGround, DeactivateBall };
  struct Case {
    What what;
    const char* actor;  // whose Enter does it
    const char* dead;   // object that must hear nothing afterwards
  } cases[] = {
      {DestroyBallDeferred, "Ball", "Ball"}, {DestroyBallNow, "Ball", "Ball"},
      {DestroyBallNow, "Ground", "Ball"},    {DestroyGroundNow, "Ball", "Ground"},
      {DeactivateGround, "Ball", "Ground"},  {DeactivateGround, "Ground", "Ground"},
      {DeactivateBall, "Ground", "Ball"},
  };
  for (auto& c : cases) {
    SetUp();
    GameObject* ground = Box("Ground", {0, 0}, {10, 1});
    GameObject* ball = Ball("Ball", {0, 2});
    // A second receiver on each object, after the one that acts.
    ball->AddComponent<Recorder>()->who = "Ball2";
    // These extra receivers show whether delivery to the remaining components stops once the
    // object is gone or inactive.
    ground->AddComponent<Recorder>()->who = "Ground2";
    GameObject* actor = std::string(c.actor) == "Ball" ? ball : ground;
    size_t doneAt = 0;
    actor->GetComponent<Recorder>()->action = [&, c](Recorder*, const std::string& kind) {
      // doneAt doubles as a run-once flag. It cannot be 0 after the action, because the enter line
      // is logged before the action is called.
      if (kind != "CollisionEnter" || doneAt) return;
      doneAt = gLog.size();
      switch (c.what) {
        case DestroyBallDeferred: Destroy(ball); break;
        case DestroyBallNow: DestroyImmediate(ball); break;
        case DestroyGroundNow: DestroyImmediate(ground); break;
        case DeactivateGround: ground->SetActive(false); break;
        case DeactivateBall: ball->SetActive(false); break;
      }
    };
    Frames(90);
    // A zero would mean the contact never happened and the checks below had nothing to prove.
    ASSERT_GT(doneAt, 0u) << c.what;
    std::string dead = c.dead;
    // doneAt is the index just past the line that triggered the action, so this scans what was
    // heard afterwards.
    for (size_t k = doneAt; k < gLog.size(); ++k) {
      if (c.what == DestroyBallDeferred && gLog[k] == "Ball2:CollisionEnter:Ground") continue;  // same frame
      // The colon matters: "Ball:" does not match "Ball2:", so the second receiver needs a check
      // of its own.
      EXPECT_NE(gLog[k].rfind(dead + ":", 0), 0u) << c.what << " " << gLog[k];
      EXPECT_NE(gLog[k].rfind(dead + "2:", 0), 0u) << c.what << " " << gLog[k];
    }
    // The survivor hears one exit if it had heard the enter.
    std::string alive = dead == "Ball" ? "Ground" : "Ball";
    std::string other = dead == "Ball" ? "Ball" : "Ground";
    // The survivor may not have been told of the enter before the action ran. Zero enters with
    // zero exits is therefore accepted, as is one of each; an unpaired callback is not.
    EXPECT_EQ(Count(alive + ":CollisionExit:" + other), Count(alive + ":CollisionEnter:" + other)) << c.what;
    EXPECT_LE(Count(alive + ":CollisionExit:" + other), 1) << c.what;
  }
}

TEST_F(PhysicsTest, DisablingColliderWhileTouchingSendsExitToBothObjects) {
  GameObject* ground = Box("Ground", {0, 0}, {10, 1});
  GameObject* ball = Ball("Ball", {0, 1.2f});
  Frames(30);
  ASSERT_EQ(Count("Ball:CollisionEnter:Ground"), 1);
  ground->GetComponent<BoxCollider2D>()->SetEnabled(false);
  // Counted before another frame runs, so disabling must send the exits itself and not leave them
  // to the next step.
  EXPECT_EQ(Count("Ball:CollisionExit:Ground"), 1);
  EXPECT_EQ(Count("Ground:CollisionExit:Ball"), 1);  // its object is still active
  Frames(30);
  EXPECT_LT(ball->transform->position().y, 0.f);  // nothing holds it now
  // The exit already sent must not be repeated by the steps that follow.
  EXPECT_EQ(Count("Ball:CollisionExit:Ground"), 1);
}

TEST_F(PhysicsTest, ChildColliderMovesWithBodyAndReachesBothObjects) {
  Box("Ground", {0, 0}, {10, 1});
  GameObject* body = scene->CreateGameObject("Body");
  body->tag = "Body";
  body->transform->SetLocalPosition({0, 3, 0});
  auto* rb = body->AddComponent<Rigidbody2D>();
  rb->freezeRotation = true;
  body->AddComponent<Recorder>()->who = "Body";
  GameObject* foot = scene->CreateGameObject("Foot", body->transform);
  foot->tag = "Foot";
  // Local offset: the foot starts at world height 3 - 1 = 2, directly under the body.
  foot->transform->SetLocalPosition({0, -1, 0});
  auto* circle = foot->AddComponent<CircleCollider2D>();
  circle->SetRadius(0.5f);
  foot->AddComponent<Recorder>()->who = "Foot";
  // The foot has no rigid body, so its collider attaches to the one on its parent.
  EXPECT_EQ(circle->attachedRigidbody(), rb);
  EXPECT_EQ(Physics2D::bodyCount(), 2);  // ground and the one rigid body
  Frames(120);
  // The body object has no collider, yet it hears the contact because its rigid body owns the
  // touching shape.
  EXPECT_EQ(Count("Body:CollisionEnter:Ground"), 1);
  EXPECT_EQ(Count("Foot:CollisionEnter:Ground"), 1);
  EXPECT_EQ(Count("Ground:CollisionEnter:Foot"), 1);
  Recorder* gr = scene->Find("/Ground")->GetComponent<Recorder>();
  // The ground is told about the object holding the collider, while the rigid body it gets is the
  // parent's.
  EXPECT_EQ(gr->lastOther, foot);
  EXPECT_EQ(gr->lastOtherBody, rb);
  // Foot rests on the ground (centre at 1), the body one unit above it.
  EXPECT_NEAR(foot->transform->position().y, 1.0f, 0.03f);
  EXPECT_NEAR(body->transform->position().y, 2.0f, 0.03f);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 1}), circle);
}

TEST_F(PhysicsTest, AngularVelocityInDegreesPerSecond) {
  GameObject* ball = Ball("Ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->gravityScale = 0;
  // Any drag would slow the spin and spoil the sum below: 90 degrees per second for 60 frames is
  // 90 degrees.
  rb->angularDrag = 0;
  rb->SetAngularVelocity(90);
  EXPECT_NEAR(rb->angularVelocity(), 90.f, 1e-3f);
  Frames(60);
  EXPECT_NEAR(ball->transform->rotation(), 90.f, 0.1f);
  EXPECT_NEAR(rb->rotation(), 90.f, 0.1f);
  EXPECT_NEAR(rb->angularVelocity(), 90.f, 1e-3f);
  rb->freezeRotation = true;
  Frames(1);
  // The freeze is set as a plain field and is checked after a step, by which time the spin must be
  // exactly zero.
  EXPECT_EQ(rb->angularVelocity(), 0.f);
}

TEST_F(PhysicsTest, KinematicMovePositionLandsExactly) {
  GameObject* g = scene->CreateGameObject("Platform");
  auto* rb = g->AddComponent<Rigidbody2D>();
  rb->bodyType = RigidbodyType2D::Kinematic;
  g->AddComponent<BoxCollider2D>();
  GameObject* ball = Ball("Ball", {2, 1.5f});
  Frames(1);
  // The ball waits above x = 2, so the platform has to arrive there within one frame to catch it.
  rb->MovePosition({2, 0});
  Frames(1);
  EXPECT_EQ(g->transform->position().x, 2.f);
  EXPECT_EQ(g->transform->position().y, 0.f);
  // The move must not leave a leftover speed, or the platform would slide on in later frames.
  EXPECT_EQ(rb->velocity().x, 0.f);
  Frames(60);
  EXPECT_NEAR(ball->transform->position().y, 1.0f, 0.05f);  // the ball rests on it there
  rb->SetVelocity({1, 0});
  Frames(60);
  // One second at 1 unit per second takes the platform from x = 2 to 3.
  EXPECT_NEAR(g->transform->position().x, 3.f, 1e-3f);
}

TEST_F(PhysicsTest, ScaleAndRotationShapeColliders) {
  GameObject* box = Box("Box", {0, 0}, {1, 1});
  box->transform->SetLocalScale({4, 1, 1});
  GameObject* circle = scene->CreateGameObject("Circle");
  circle->transform->SetLocalPosition({0, 10, 0});
  circle->transform->SetLocalScale({1, 3, 1});
  circle->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  Frames(1);
  // Scaled by 4, the box is 2 units wide on each side; the probes at 1.9 and 2.1 bracket that
  // edge.
  EXPECT_NE(Physics2D::OverlapPoint({1.9f, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({2.1f, 0}), nullptr);
  EXPECT_NE(Physics2D::OverlapPoint({1.4f, 10}), nullptr);  // radius 1.5: the larger axis
  box->transform->SetLocalRotation(90);
  // Queried with no frame after the rotation, so the query must see the new shape by itself.
  EXPECT_NE(Physics2D::OverlapPoint({0, 1.9f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({1.9f, 0}), nullptr);
  // The upright box now tops out at y = 2, so a ray starting at y = 5 hits after 3 units with the
  // normal pointing up.
  RaycastHit2D hit = Physics2D::Raycast({0, 5}, {0, -1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, box->GetComponent<BoxCollider2D>());
  EXPECT_NEAR(hit.point.y, 2.f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
  EXPECT_NEAR(hit.distance, 3.f, 1e-3f);
  // The scaled circle reaches down to 10 - 1.5 = 8.5 and the query circle up to 8.2 + 0.5 = 8.7,
  // so they overlap although neither contains the other's centre.
  EXPECT_EQ(Physics2D::OverlapCircle({0, 8.2f}, 0.5f), circle->GetComponent<CircleCollider2D>());
  EXPECT_EQ(Physics2D::OverlapCircle({5, 5}, 0.5f), nullptr);
}

TEST(PolygonDecomposition, PiecesAreConvexSmallAndCoverTheOutline) {
  // Shoelace formula: the result is positive for counter-clockwise outlines and negative for
  // clockwise ones, so it checks winding as well as size.
  auto area = [](const std::vector<Vector2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i)
      a += static_cast<double>(p[i].x) * p[(i + 1) % p.size()].y - static_cast<double>(p[(i + 1) % p.size()].x) * p[i].y;
    return a * 0.5;
  };
  std::vector<Vector2> twelve;
  // 0.5236 radians is about 30 degrees, so twelve points go once round the unit circle. The shape
  // is convex but has too many corners for one piece.
  for (int i = 0; i < 12; ++i) twelve.push_back({std::cos(i * 0.5236f), std::sin(i * 0.5236f)});
  std::vector<Vector2> uCw = {{-2, 2}, {-1, 2}, {-1, -1}, {1, -1}, {1, 2}, {2, 2}, {2, -2}, {-2, -2}};  // clockwise U
  struct Case {
    const char* name;
    std::vector<Vector2> outline;
    // A lower bound, so the decomposition may cut differently as long as the geometric checks
    // below hold.
    size_t minPieces;
  } cases[] = {
      {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2},
      {"U clockwise", uCw, 3},
      {"12-gon", twelve, 2},
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
  };
  for (auto& c : cases) {
    auto pieces = DecomposePolygon(c.outline);
    ASSERT_GE(pieces.size(), c.minPieces) << c.name;
    double total = 0;
    for (auto& p : pieces) {
      // Box2D accepts at most 8 vertices per polygon by default.
      EXPECT_LE(p.size(), 8u) << c.name;
      EXPECT_GT(area(p), 0) << c.name;  // counter-clockwise
      for (size_t i = 0; i < p.size(); ++i) {
        Vector2 a = p[i], b = p[(i + 1) % p.size()], d = p[(i + 2) % p.size()];
        // The cross product of two successive edges is not negative when the outline turns left or
        // runs straight; the small margin absorbs rounding on straight runs.
        EXPECT_GE((b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x), -1e-6f) << c.name;
      }
      total += area(p);
    }
    // fabs is needed for the clockwise U, whose signed area is -10 (16 for the square minus 6 for
    // the slot) while its pieces add up to +10. A lost or doubled piece would change the sum.
    EXPECT_NEAR(total, std::fabs(area(c.outline)), 1e-4) << c.name;
  }
  EXPECT_TRUE(DecomposePolygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}}).empty());  // bow tie
  EXPECT_TRUE(DecomposePolygon({{0, 0}, {1, 0}, {2, 0}}).empty());           // no area
}

TEST_F(PhysicsTest, ConcaveCupHoldsBallAndEdgeIsAFloor) {
  GameObject* cup = scene->CreateGameObject("Cup");
  cup->tag = "Cup";
  auto* poly = cup->AddComponent<PolygonCollider2D>();
  // The cavity floor is at y = -1.5, so a ball of radius 0.5 rests at -1.0. Filling the outline in
  // as a convex shape would hold it near 2.5 instead.
  poly->SetPoints({{-2, 2}, {-1.5f, 2}, {-1.5f, -1.5f}, {1.5f, -1.5f}, {1.5f, 2}, {2, 2}, {2, -2}, {-2, -2}});
  GameObject* ball = Ball("Ball", {0, 4});
  GameObject* floor = scene->CreateGameObject("Floor");
  floor->transform->SetLocalPosition({10, 0, 0});
  // The middle point is the lowest, so the two segments form a shallow V centred on x = 10.
  floor->AddComponent<EdgeCollider2D>()->SetPoints({{-3, 0}, {0, -0.5f}, {3, 0}});
  GameObject* ball2 = Ball("Ball2", {10, 3});
  Frames(150);
  // The outline is concave and Box2D polygons are convex, so one shape cannot represent it.
  EXPECT_GT(poly->shapeCount(), 1);
  EXPECT_NEAR(ball->transform->position().y, -1.0f, 0.05f);  // inside, on the cup's floor
  EXPECT_NEAR(ball2->transform->position().x, 10.f, 0.3f);   // settles in the V
  EXPECT_GT(ball2->transform->position().y, -0.5f);
  EXPECT_LT(ball2->transform->position().y, 0.6f);

  GameObject* bad = scene->CreateGameObject("Bad");
  auto* tie = bad->AddComponent<PolygonCollider2D>();
  tie->SetPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  Frames(1);  // a changed outline is rebuilt at the next step
  EXPECT_EQ(tie->shapeCount(), 0);  // logged, collides with nothing
}

TEST_F(PhysicsTest, SceneDataAndPrefabCopies) {
  const char* text = R"({"objects": [
    {"name": "Ground", "tag": "Ground", "transform": {"position": [0, 0, 0]},
     "components": [{"type": "BoxCollider2D", "size": [10, 1], "friction": 0.2, "bounciness": 0.1}]},
    {"name": "Ball", "tag": "Ball", "transform": {"position": [0, 3, 0]},
     "components": [{"type": "Rigidbody2D", "bodyType": "Dynamic", "mass": 2, "gravityScale": 1, "linearDrag": 0,
                     "angularDrag": 0, "freezePositionX": true, "freezePositionY": false, "freezeRotation": true,
                     "simulated": true, "velocity": [3, 0]},
                    {"type": "CircleCollider2D", "radius": 0.5, "offset": [0, 0], "isTrigger": false}]}
  ]})";
  std::vector<std::string> errors;
  ASSERT_TRUE(LoadSceneText(*scene, text, "physics.json", &errors)) << (errors.empty() ? "" : errors[0]);
  GameObject* ball = scene->Find("/Ball");
  auto* rb = ball->GetComponent<Rigidbody2D>();
  EXPECT_EQ(rb->mass, 2.f);
  EXPECT_TRUE(rb->freezePositionX);
  EXPECT_EQ(rb->velocity().x, 0.f);  // frozen axis ignores the start velocity
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(scene->Find("/Ground")->GetComponent<BoxCollider2D>()->size(), (Vector2{10, 1}));
  // Copies get bodies of their own and outlive the original.
  GameObject* copy = scene->Instantiate(*ball, Vector3{4, 3, 0});
  // Ground, original and copy, counted before any frame: instantiating creates the copy's body at
  // once.
  EXPECT_EQ(Physics2D::bodyCount(), 3);
  auto* crb = copy->GetComponent<Rigidbody2D>();
  EXPECT_NE(crb, rb);
  EXPECT_TRUE(crb->hasBody());
  DestroyImmediate(ball);
  EXPECT_EQ(Physics2D::bodyCount(), 2);
  Frames(120);
  // The copy is exactly at its start x, so the frozen axis was copied too; the start velocity of 3
  // would otherwise have carried it sideways.
  EXPECT_EQ(copy->transform->position().x, 4.f);
  EXPECT_NEAR(copy->transform->position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, NewSceneGetsAFreshWorldAndResetRebuilds) {
  Box("Ground", {0, 0}, {10, 1});
  Ball("Ball", {0, 3});
  Frames(2);
  EXPECT_EQ(Physics2D::bodyCount(), 2);
  auto s = std::make_unique<Scene>("next");
  Scene* next = s.get();
  Engine::Instance().SetScene(std::move(s));
  // Ball() creates objects through the fixture's pointer, which still refers to the previous scene
  // until this line.
  scene = next;
  // Checked before any frame: changing the scene must already have dropped the two old bodies.
  EXPECT_EQ(Physics2D::bodyCount(), 0);
  GameObject* ball = Ball("Ball", {0, 3});
  Frames(1);
  EXPECT_EQ(Physics2D::bodyCount(), 1);
  Physics2D::Reset();  // live components come back before the next step
  Frames(30);
  EXPECT_EQ(Physics2D::bodyCount(), 1);
  // Half a second of free fall covers about 1.2 units, from 3 to roughly 1.8, so a height below 2
  // proves that the rebuilt body is simulated again.
  EXPECT_LT(ball->transform->position().y, 2.f);
  EXPECT_TRUE(ball->GetComponent<Rigidbody2D>()->hasBody());
}

}  // namespace
}  // namespace zorbly
