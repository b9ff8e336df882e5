// The shipped layer templates, the template list and the environment skins: every template
// loads, is a layer, can be skinned by every skin, and together they use every course element.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerSkin.h"
#include "field/BasketScript.h"
#include "field/CollisionTrigger.h"
#include "field/StarScript.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoader.h"
#include "levels/environment/CourseAnimations.h"
#include "levels/environment/ExplodingLayers.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Random.h"
#include "platform/io/Resources.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;

// "LayerNN" names of the shipped templates, in number order.
std::vector<std::string> ShippedTemplateNames() {
  // The whole file name has to match, so Layer7.json or Layer100.json is passed over. Cutting 5
  // characters removes ".json": "Layer07.json" becomes "Layer07", the form LoadPrefab paths are
  // built from.
  std::vector<std::string> names;
  const std::regex pattern("Layer([0-9]{2})\\.json");
  for (const auto& e : fs::directory_iterator(ZORBLY_SOURCE_DIR "/assets/prefabs/layers")) {
    std::string file = e.path().filename().string();
    if (std::regex_match(file, pattern)) names.push_back(file.substr(0, file.size() - 5));
  }
  // Directory iteration has no defined order. With two fixed digits the text order is also the
  // number order, which the template list check depends on.
  std::sort(names.begin(), names.end());
  return names;
}

// The search gathers the colliders of the whole subtree, but the gameObject test keeps those on g
// itself. A trigger on a child does not make its parent a trigger zone.
bool HasTrigger(const GameObject& g) {
  for (Collider2D* c : g.GetComponentsInChildren<Collider2D>(true))
    if (c->gameObject == &g && c->isTrigger()) return true;
  return false;
}

// The mirror of HasTrigger, again for colliders on g itself. An object that carries both a trigger
// and a solid collider passes both checks.
bool HasSolidCollider(const GameObject& g) {
  for (Collider2D* c : g.GetComponentsInChildren<Collider2D>(true))
    if (c->gameObject == &g && !c->isTrigger()) return true;
  return false;
}

// Moved by a clip (an animation on it or above it) or by a kinematic body.
bool Moves(const GameObject& g) {
  // The walk starts at g itself and ends after the root, so an obstacle nested several levels
  // below an animated parent counts as moving. A dynamic body counts as well, since the test is
  // for anything but Static.
  for (const Transform* t = g.transform; t; t = t->parent()) {
    if (t->gameObject->GetComponent<Animation>()) return true;
    if (Rigidbody2D* rb = t->gameObject->GetComponent<Rigidbody2D>(); rb && rb->bodyType != RigidbodyType2D::Static)
      return true;
  }
  return false;
}

// An empty list fails, as the zone or basket would then have nothing to start. Each animation must
// have a clip and must not play by itself: it has to wait until it is triggered.
bool AnimationsReady(const std::vector<Ref<Animation>>& list) {
  if (list.empty()) return false;
  for (const Ref<Animation>& a : list)
    if (!a || !a->clip || a->playAutomatically) return false;
  return true;
}

// Every element kind the course is built from, counted over the templates; each entry says
// what makes a well-formed element of that kind.
std::map<std::string, int> ElementKinds(GameObject& root, std::vector<std::string>& faults) {
  // The counts are for this one template, while faults is appended to, so the caller can pass the
  // same list for many templates. A malformed element is still counted: its fault is reported
  // apart from the question whether the kind occurs at all.
  std::map<std::string, int> kinds;
  auto fault = [&](const GameObject& g, const std::string& what) { faults.push_back(root.name + "/" + g.name + ": " + what); };
  std::vector<Transform*> all = root.GetComponentsInChildren<Transform>(true);
  for (Transform* t : all) {
    GameObject& g = *t->gameObject;
    const std::string& tag = g.tag;
    // The checks below are independent ifs, not a chain. One object can add to several kinds, for
    // example an obstacle by its tag that also has an ExplodingLayers component.
    if (tag == "Wall" || tag == "Platform" || tag == "Chain") {
      if (!HasSolidCollider(g)) fault(g, tag + " without a solid collider");
      kinds[tag]++;
    }
    if (tag == "Tramp") {
      Collider2D* c = g.GetComponent<Collider2D>();
      if (!c || c->isTrigger() || c->bounciness() <= 0.5f) fault(g, "a trampoline must be solid and bouncy");
      kinds[tag]++;
    }
    if (tag == "obstacle") {
      if (!HasSolidCollider(g)) fault(g, "obstacle without a solid collider");
      kinds[Moves(g) ? "obstacle (moving)" : "obstacle (static)"]++;
    }
    for (const char* zone : {"Finish", "ThreePointLimit", "DoubleTap", "Button", "WakeUp", "WakeUpWithPause",
                             "LoopAnimation"}) {
      // This continue moves on to the next zone name, not to the next object. The names differ, so
      // a tag matches at most one of them.
      if (tag != zone) continue;
      if (!HasTrigger(g)) fault(g, tag + " zone without a trigger");
      kinds[tag]++;
    }
    if (tag == "Button") {
      LevelButton* b = g.GetComponent<LevelButton>();
      // ok starts from "has the component and a non-empty list" and is then narrowed by each
      // entry. A single missing object, or one without a solid collider of its own, makes the
      // whole button a fault.
      bool ok = b && !b->ObjectsToHide.empty();
      if (b)
        for (const Ref<GameObject>& o : b->ObjectsToHide) ok = ok && o && HasSolidCollider(*o);
      if (!ok) fault(g, "a button must remove at least one solid gate");
    }
    if (tag == "WakeUp" || tag == "WakeUpWithPause") {
      AnimationWakeUp* w = g.GetComponent<AnimationWakeUp>();
      if (!w || !AnimationsReady(w->ObjectsToAnimate)) fault(g, "wake-up zone without waiting animations");
    }
    if (tag == "LoopAnimation") {
      AnimationLoop* l = g.GetComponent<AnimationLoop>();
      // A missing AnimationLoop or an unset reference both leave a null, so the name search is
      // skipped and the fault below covers either case.
      Animation* a = l ? l->anim.get() : nullptr;
      bool named = false;
      if (a)
        for (const AnimationClipPtr& c : a->clips) named = named || (c && c->name == l->animName);
      if (!a || a->playAutomatically || !named) fault(g, "loop zone whose animation does not have the named clip");
    }
    if (BasketScript* b = g.GetComponent<BasketScript>()) {
      int rims = 0;
      // Rims are looked for in the whole template because they point back at their basket.
      // Comparing that pointer with b keeps the rims of two baskets in one template apart: each
      // basket must find exactly two of its own.
      for (Transform* u : all) {
        RimScript* r = u->gameObject->GetComponent<RimScript>();
        if (r && r->baset.get() == b && u->gameObject->CompareTag("Rim") && HasSolidCollider(*u->gameObject)) rims++;
      }
      bool net = false;
      // The net is searched from the basket's parent down, so it may be a sibling of the hoop. A
      // basket without a parent finds no net and is reported.
      if (g.transform->parent())
        for (SpriteRenderer* r : g.transform->parent()->gameObject->GetComponentsInChildren<SpriteRenderer>(true))
          net = net || (r->sprite && r->sprite->name == "layer/net");
      Collider2D* hoop = b->collider.get();
      // The collider reference must lead to a trigger on the basket's own object; one on a child
      // or a sibling is a fault.
      if (!hoop || !hoop->isTrigger() || hoop->gameObject != &g) fault(g, "basket without its hoop trigger");
      if (rims != 2) fault(g, "basket with " + std::to_string(rims) + " rims");
      if (!net) fault(g, "basket without a net");
      if (!AnimationsReady(b->ObjectsToAnimate)) fault(g, "basket without a pass animation");
      // Whole turns are dropped and the sign is ignored, with a tolerance of one degree. Rotations
      // of 0, -360 and 359.5 count as upright, while 30 and 180 count as rotated.
      float rot = std::fmod(std::fabs(g.transform->rotation()), 360.f);
      kinds[rot < 1 || rot > 359 ? "basket (upright)" : "basket (rotated)"]++;
    }
    if (StarScript* s = g.GetComponent<StarScript>()) {
      if (!s->col || !s->col->isTrigger()) fault(g, "star without its trigger");
      kinds["star"]++;
    }
    if (g.GetComponent<Vortex>()) {
      if (!HasSolidCollider(g)) fault(g, "vortex without a solid collider");
      kinds["vortex"]++;
    }
    if (ExplodingLayers* e = g.GetComponent<ExplodingLayers>()) {
      if (!e->explosion || !e->explForce || !HasTrigger(g)) fault(g, "exploding element without shatter, force or trigger");
      kinds["exploding"]++;
    }
  }
  return kinds;
}

// Resets the engine, the prefab cache and the asset root on both sides of a test, so that no scene
// or loaded prefab is carried over. The root must be set before the first LoadPrefab call, which
// is why SetUp does it.
class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    ClearPrefabCache();
  }
  void TearDown() override {
    Engine::Instance().Reset();
    ClearPrefabCache();
    Resources::SetRoot("");
  }
};

TEST_F(TemplatesTest, EveryTemplateLoadsAsASkinnableLayerAndTheListNamesThemInOrder) {
  std::vector<std::string> names = ShippedTemplateNames();
  ASSERT_GE(names.size(), 40u);
  for (size_t i = 0; i < names.size(); ++i) {
    char want[32];
    std::snprintf(want, sizeof want, "Layer%02zu", i + 1);
    EXPECT_EQ(names[i], want) << "template numbers must run 01, 02, ... without gaps";
  }

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    LogCapture log;
    GameObject* root = LoadPrefab("prefabs/layers/" + name);
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    EXPECT_EQ(root->tag, "layer");
    LayerPrefab* layer = root->GetComponent<LayerPrefab>();
    ASSERT_TRUE(layer);
    EXPECT_GT(layer->LayerSize, 0);
    // Every drawn sprite is skinned: listed once in elementsInLayer.
    std::set<const SpriteRenderer*> listed;
    for (const Ref<SpriteRenderer>& r : layer->elementsInLayer) {
      ASSERT_TRUE(r);
      EXPECT_TRUE(listed.insert(r.get()).second) << r->gameObject->name << " listed twice";
    }
    for (SpriteRenderer* r : root->GetComponentsInChildren<SpriteRenderer>(true)) {
      EXPECT_TRUE(listed.count(r)) << r->gameObject->name << " is drawn but not skinned";
      EXPECT_TRUE(r->sprite) << r->gameObject->name << " has no sprite";
    }
    // Nothing reaches past the side walls into the next layer's space by more than a ball.
    for (Collider2D* c : root->GetComponentsInChildren<Collider2D>(true))
      EXPECT_LE(std::fabs(c->transform()->position().y), layer->LayerSize / 2 + 0.01f)
          << c->gameObject->name << " sits outside its layer";
  }

  GameObject* list = LoadPrefab("prefabs/world/LevelLoader");
  ASSERT_TRUE(list);
  LevelLoader* loader = list->GetComponent<LevelLoader>();
  ASSERT_TRUE(loader);
  ASSERT_EQ(loader->Layers.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(loader->Layers[i].get(), LoadPrefab("prefabs/layers/" + names[i])->GetComponent<LayerPrefab>())
        << "layer number " << i + 1 << " must be " << names[i];
}

TEST_F(TemplatesTest, EverySkinSuppliesEverySpriteTheTemplatesUseAndABackdrop) {
  std::set<std::string> used;
  for (const std::string& name : ShippedTemplateNames()) {
    GameObject* root = LoadPrefab("prefabs/layers/" + name);
    ASSERT_TRUE(root) << name;
    for (SpriteRenderer* r : root->GetComponentsInChildren<SpriteRenderer>(true))
      if (r->sprite) used.insert(r->sprite->name);
  }
  // With no sprite names collected, the skin checks below would loop over nothing and pass.
  ASSERT_FALSE(used.empty());

  LogCapture log;
  GameObject* skins = LoadPrefab("prefabs/world/EnvironmentSkins");
  ASSERT_TRUE(skins);
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
  EXPECT_EQ(skins->name, "EnvironmentSkins");
  int count = 0;
  for (int i = 0; i < skins->transform->childCount(); ++i) {
    GameObject* g = skins->transform->GetChild(i)->gameObject;
    EnvironmentSkin* skin = g->GetComponent<EnvironmentSkin>();
    // A child without a skin ends the test, so after the loop count equals the number of children
    // and count - 1 is the index of the last skin.
    ASSERT_TRUE(skin) << g->name;
    ++count;
    for (const std::string& s : used) EXPECT_TRUE(SkinSpriteFor(*skin, s)) << g->name << " lacks " << s;
    EXPECT_FALSE(skin->WallsSkin.empty()) << g->name;
    EXPECT_FALSE(skin->ForegroundSkin.empty()) << g->name;
    // Either kind of backdrop is enough: a list of movable ones or a single background sprite.
    EXPECT_TRUE(!skin->MovableBgSkin.empty() || skin->BackgroundSkin) << g->name;
  }
  EXPECT_GE(count, 4);

  // Skinning a placed copy leaves nothing bare.
  auto owned = std::make_unique<Scene>("skinning");
  // The raw pointer is taken before the move, because owned is empty once the engine has the
  // scene.
  Scene* scene = owned.get();
  Engine::Instance().SetScene(std::move(owned));
  EnvironmentSkin* last = skins->transform->GetChild(count - 1)->gameObject->GetComponent<EnvironmentSkin>();
  for (const std::string& name : ShippedTemplateNames()) {
    GameObject* copy = scene->Instantiate(*LoadPrefab("prefabs/layers/" + name));
    LayerPrefab* layer = copy->GetComponent<LayerPrefab>();
    layer->Init(last, 0);
    for (const Ref<SpriteRenderer>& r : layer->elementsInLayer)
      EXPECT_TRUE(r && r->sprite) << name << "/" << (r ? r->gameObject->name : "?") << " lost its sprite";
  }
}

TEST_F(TemplatesTest, TheTemplatesTogetherUseEveryCourseElementAndEachIsWellFormed) {
  std::map<std::string, int> total;
  std::vector<std::string> faults;
  for (const std::string& name : ShippedTemplateNames()) {
    GameObject* root = LoadPrefab("prefabs/layers/" + name);
    ASSERT_TRUE(root) << name;
    // Adds up the counts of all templates. A kind needs to occur in just one of them to pass the
    // check below.
    for (const auto& [kind, n] : ElementKinds(*root, faults)) total[kind] += n;
  }
  // These failures do not stop the test, so one run lists all the faults at once.
  for (const std::string& f : faults) ADD_FAILURE() << f;
  for (const char* kind : {"basket (upright)", "basket (rotated)", "Wall", "Platform", "Tramp", "Chain",
                           "obstacle (static)", "obstacle (moving)", "Button", "WakeUp", "WakeUpWithPause",
                           "LoopAnimation", "ThreePointLimit", "DoubleTap", "star", "vortex", "Finish",
                           "exploding"})
    EXPECT_GT(total[kind], 0) << "no template uses " << kind;
}

// Notes the obstacles the test ball touches and the baskets it scores.
class DeathProbe : public Component {
 public:
  bool dead = false;
  int baskets = 0;
  // The amount is ignored: an event worth 2 coins still counts as one basket.
  void OnCoin(int) { ++baskets; }
  void OnCollisionEnter2D(const Collision2D& c) override {
    // The flag is set and never cleared, so a brief touch between two checks of DropThrough is not
    // lost. Each drop makes a new probe.
    if (c.gameObject && c.gameObject->CompareTag("obstacle")) dead = true;
  }
};

// Drops a ball into one copy of the template from x = `startX` above its top edge. The player
// taps only when the ball is held up (resting on a ledge, a gate or in a pit): a fresh impulse up
// and to a random side, as the default controller gives. True when the ball leaves through the
// bottom without touching an obstacle within the time limit.
enum class Drop { Through, Dead, Held };
// Every call builds its own scene, so drops do not affect one another. Held means that the time
// ran out with the ball still inside, and baskets is added to, not set.
Drop DropThrough(GameObject& original, float startX, uint32_t seed, int& baskets) {
  Engine::Instance().Reset();
  auto owned = std::make_unique<Scene>("drop");
  Scene* scene = owned.get();
  Engine::Instance().SetScene(std::move(owned));
  const float size = original.GetComponent<LayerPrefab>()->LayerSize;
  GameObject* layer = scene->Instantiate(original);
  // Puts the top edge at y = 0 and the bottom edge at -size. A layer of size 12 is centred at -6,
  // and the ball counts as through below -12.6.
  layer->transform->SetPosition(Vector3(0, -size / 2, 0));

  GameObject* ball = scene->CreateGameObject("Ball");
  ball->tag = "ball";
  ball->transform->SetPosition(Vector3(startX, 0.6f, 0));
  auto* body = ball->AddComponent<Rigidbody2D>();
  body->gravityScale = 2;
  ball->AddComponent<CircleCollider2D>()->SetRadius(0.375f);
  ball->AddComponent<CollisionTrigger>();
  auto* probe = ball->AddComponent<DeathProbe>();
  EventManager::Instance().onPlayerCoin.Add(probe, &DeathProbe::OnCoin);
  // The event manager outlives the scene, so the handler must be gone before the next Reset drops
  // the probe. A destructor covers all three ways out of the function and hands over the baskets
  // while the probe still exists.
  struct Unsubscribe {
    DeathProbe* p;
    int& out;
    ~Unsubscribe() {
      out += p->baskets;
      EventManager::Instance().onPlayerCoin.Remove(p, &DeathProbe::OnCoin);
    }
  } unsubscribe{probe, baskets};

  // The taps depend on the seed alone, so a drop can be repeated exactly. Seed 0 starts from 1,
  // and the unsigned arithmetic wraps by definition.
  uint32_t state = seed * 2654435761u + 1;
  float heldFor = 0;
  // 840 frames, or 14 seconds at 60 frames a second.
  for (int frame = 0; frame < 60 * 14; ++frame) {
    Engine::Instance().Frame();
    // Tested before the exit, so a ball that touches an obstacle in the very frame it leaves is
    // dead, not through.
    if (probe->dead) return Drop::Dead;
    Vector2 p = body->position();
    if (p.y < -size - 0.6f) return Drop::Through;
    // Counts slow frames in a row, and a single faster one starts again from zero. About 18 are
    // needed for a tap, so the short standstill at the top of a bounce does not cause one.
    heldFor = body->velocity().magnitude() < 0.5f ? heldFor + 1.f / 60 : 0;
    if (heldFor > 0.3f) {
      state = state * 1664525u + 1013904223u;
      // Bit 16 is used because the lowest bit of such a generator simply flips at each step and
      // would alternate the sides. With seed 0 the first state is 1015568748; shifted by 16 it is
      // 15496, which is even, so the first tap goes towards negative x.
      float side = (state >> 16) & 1 ? 1.f : -1.f;
      // Clears what speed is left, so that each tap starts from rest and has the same strength.
      body->SetVelocity({0, 0});
      body->AddImpulse({side * 1.8f, 9.5f});
      heldFor = 0;
    }
  }
  return Drop::Held;
}

TEST_F(TemplatesTest, AFallingBallGetsThroughEveryTemplateButTheFinishAndScoresBaskets) {
  const float starts[] = {-3.2f, -2.1f, -1.0f, 0.1f, 1.0f, 2.1f, 3.2f};
  // Handlers left over from earlier tests would also react to the coin events of these drops.
  EventManager::Instance().ClearAll();
  int scoredTemplates = 0;
  for (const std::string& name : ShippedTemplateNames()) {
    GameObject* original = LoadPrefab("prefabs/layers/" + name);
    ASSERT_TRUE(original) << name;
    bool finish = false;
    for (Transform* t : original->GetComponentsInChildren<Transform>(true))
      finish = finish || t->gameObject->CompareTag("Finish");
    if (finish) continue;  // its floor holds the ball on purpose
    int through = 0, dead = 0, baskets = 0;
    for (size_t i = 0; i < std::size(starts); ++i) {
      // The index serves as the seed too, so each start position has its own fixed series of taps.
      // The basket count runs on over the seven drops.
      Drop d = DropThrough(*original, starts[i], static_cast<uint32_t>(i), baskets);
      through += d == Drop::Through;
      dead += d == Drop::Dead;
    }
    std::printf("%s: of %zu drops %d got through, %d died, %d baskets scored\n", name.c_str(), std::size(starts),
                through, dead, baskets);
    // One crossing out of seven is enough; a template may kill or hold the other six.
    EXPECT_GT(through, 0) << name << " cannot be crossed";
    // Counts templates, not baskets. A basket scored before the ball died counts too.
    scoredTemplates += baskets > 0;
  }
  // Untapped drops are no player, but a basket in their way must count when they fall through it.
  EXPECT_GE(scoredTemplates, 10);
  EventManager::Instance().ClearAll();
}

// A gap a little narrower than the ball is a trap: the ball sinks into it until it touches
// both sides almost level, friction then holds it (the contact slope is under the friction
// angle), and no tap frees it, so the run could never end. Checked between the upright solid
// boxes of every template, side by side and one above the other; wider gaps let the ball
// through, narrower ones hold it on top where a tap lifts it off.
TEST_F(TemplatesTest, NoGapWedgesTheBall) {
  GameObject* player = LoadPrefab("prefabs/player/DefaultPlayer");
  ASSERT_TRUE(player);
  CircleCollider2D* round = player->GetComponent<CircleCollider2D>();
  ASSERT_TRUE(round);
  const float width = 2 * round->radius();
  const float tightest = width * std::cos(std::atan(0.3f));  // friction up to 0.3
  struct Box {
    std::string name;
    float x0, x1, y0, y1;
  };
  for (const std::string& name : ShippedTemplateNames()) {
    GameObject* original = LoadPrefab("prefabs/layers/" + name);
    ASSERT_TRUE(original) << name;
    std::vector<Box> boxes;
    for (BoxCollider2D* b : original->GetComponentsInChildren<BoxCollider2D>(true)) {
      if (b->isTrigger()) continue;
      Transform* t = b->transform();
      float turn = std::fmod(std::fabs(t->rotation()), 180.0f);
      if (turn > 0.5f && turn < 179.5f) continue;  // only upright boxes are measured
      Vector3 at = t->position();
      float hw = b->size().x / 2 + b->edgeRadius(), hh = b->size().y / 2 + b->edgeRadius();
      float cx = at.x + b->offset().x, cy = at.y + b->offset().y;
      if (std::fabs(cx) - hw > 4.25f) continue;  // parked beyond a side wall, out of the ball's reach
      boxes.push_back({t->gameObject->name, cx - hw, cx + hw, cy - hh, cy + hh});
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const Box &a = boxes[i], &b = boxes[j];
        float side = std::max(b.x0 - a.x1, a.x0 - b.x1);  // across, where they overlap in height
        float above = std::max(b.y0 - a.y1, a.y0 - b.y1);
        if (a.y0 < b.y1 && b.y0 < a.y1) {
          EXPECT_FALSE(side > tightest && side < width)
              << name << ": " << a.name << " and " << b.name << " are " << side << " apart side by side";
        }
        if (a.x0 < b.x1 && b.x0 < a.x1) {
          EXPECT_FALSE(above > tightest && above < width)
              << name << ": " << a.name << " and " << b.name << " are " << above << " apart one above the other";
        }
      }
    }
  }
}

}  // namespace
}  // namespace zorbly
