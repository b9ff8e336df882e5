/*
 * Gives player tests a fixture that builds a small playable scene and records what the game
 * reports back. SetUp clears input, physics, the current level and the death flag, then subscribes
 * counters to the event bus. MakeManager adds the camera and a configured player manager and runs
 * one frame. After that a test drives play with Tap or Frames and reads the outcome from n, or
 * from the live controller, visual and ball. Those accessors go through pm, so MakeManager has to
 * run before them.
 */
#pragma once
// A scene with the shipped ball prefabs under a player manager, a following camera, and
// counters on the events the ball sends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../core/spine_test_support.h"
#include "core/EventManager.h"
#include "field/CameraFollow2D.h"
#include "levels/LevelLoaderManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneLoader.h"
#include "player/DefaultPlayer.h"
#include "player/DefaultVisual.h"
#include "player/PlayerManager.h"

namespace zorbly::playertest {

// The last... fields keep the payload of the latest event only. lastPerfect starts at -1, meaning
// no perfect event yet, and becomes 0 or 1 once one arrives.
struct EventCounts {
  int jumps = 0, changeCharacter = 0, changeSkin = 0, deaths = 0, deathsA = 0, finishes = 0;
  int coins = 0, lastCoin = 0, perfects = 0, lastPerfect = -1, hitWall = 0, chain = 0, underpass = 0;
  int cantJump = 0, rimExplode = 0, threeLimit = 0;
  bool lastInside = false;
  std::string lastLayer;
  std::shared_ptr<Texture> lastBurst;
  Transform* lastCharacter = nullptr;
};

class PlayerTest : public testing::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    Input::Reset();
    Physics2D::Reset();
    // This and the death flag are statics, so a value left by one test would carry into the next.
    // TearDown puts the same values back.
    LevelLoaderManager::currentLevel.reset();
    PlayerManager::isPlayerDead = true;
    Listen();
  }
  void TearDown() override {
    Input::Reset();
    LevelLoaderManager::currentLevel.reset();
    PlayerManager::isPlayerDead = true;
    SpineTest::TearDown();
  }

  // Everything raised on the bus is counted; handlers are lambdas owned by no component.
  void Listen() {
    // The handlers capture this fixture, so they may only be called while it is alive.
    EventManager& ev = EventManager::Instance();
    ev.onPlayerJump.Add([this] { ++n.jumps; });
    ev.onChangeCharacter.Add([this](Transform* t) {
      ++n.changeCharacter;
      // A plain pointer that does not keep the transform alive: read it only while its object
      // exists.
      n.lastCharacter = t;
    });
    ev.onChangeSkin.Add([this](const PlayerSkin&) { ++n.changeSkin; });
    ev.onPlayerDeath.Add([this] { ++n.deaths; });
    ev.onPlayerDeathA.Add([this](const std::string& l) {
      ++n.deathsA;
      n.lastLayer = l;
    });
    ev.onFinishLevel.Add([this] { ++n.finishes; });
    ev.onPlayerCoin.Add([this](int p) {
      ++n.coins;
      n.lastCoin = p;
    });
    ev.onPlayerPerfect.Add([this](bool p) {
      ++n.perfects;
      n.lastPerfect = p ? 1 : 0;
    });
    ev.onPlayerHitWall.Add([this] { ++n.hitWall; });
    ev.onChainHit.Add([this] { ++n.chain; });
    ev.onUnderpass.Add([this] { ++n.underpass; });
    ev.onThreePointLimitCantJump.Add([this] { ++n.cantJump; });
    ev.onRimExplode.Add([this](Vector3, const std::shared_ptr<Texture>& t) {
      ++n.rimExplode;
      // The shared pointer keeps the texture valid for the test even if the sender drops its own.
      n.lastBurst = t;
    });
    ev.onThreeTimeLimit.Add([this](bool inside) {
      ++n.threeLimit;
      n.lastInside = inside;
    });
  }

  // The main camera with a follower whose dead zone is 1..4 units above its centre.
  CameraFollow2D* MakeFollowCamera() {
    GameObject* cam = scene->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    // With the camera at y -5, the border children at local y 4 and 1 start at world y -1 and -4.
    cam->transform->SetLocalPosition({0, -5, -10});
    cam->AddComponent<Camera>();
    GameObject* up = scene->CreateGameObject("Upper");
    up->transform->SetParent(cam->transform, false);
    up->transform->SetLocalPosition({0, 4, 0});
    GameObject* low = scene->CreateGameObject("Lower");
    low->transform->SetParent(cam->transform, false);
    low->transform->SetLocalPosition({0, 1, 0});
    auto* f = cam->AddComponent<CameraFollow2D>();
    // Both borders are children of the camera, so the dead zone moves along with it.
    f->upperBorder = up->transform;
    f->lowwerBorder = low->transform;
    f->animCurve = AnimationCurve::Linear(0, 0, 1, 0.35f);
    return f;
  }

  // Every skin made here uses the same ball sprite, so skins differ only in name, id and trail
  // colour.
  static PlayerSkin Skin(const std::string& name, PlayerSkins id, Color trail = Color::white()) {
    PlayerSkin s;
    s.name = name;
    s.skinId = id;
    s.ballSkin = Sprites::Get("showcase/ball");
    s.trailColor = trail;
    return s;
  }

  // A player manager over the shipped prefabs (every type a DefaultPlayer), three skins.
  PlayerManager* MakeManager() {
    follow = MakeFollowCamera();
    GameObject* g = scene->CreateGameObject("PlayerManager");
    // The object stays inactive until its prefabs, skins, positions and pool are set, so nothing
    // it does on activation or in its first frame finds them empty.
    g->SetActive(false);
    pm = g->AddComponent<PlayerManager>();
    GameObject* ctrl = LoadPrefab("prefabs/player/DefaultPlayer");
    GameObject* vis = LoadPrefab("prefabs/player/DefaultVisual");
    // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(ctrl && vis);
    for (int i = 0; i < kPlayerTypeCount; ++i) pm->playerTypes.emplace_back(ctrl->GetComponent<BasePlayer>());
    pm->playerVisuals.emplace_back(vis->GetComponent<BaseVisualPlayer>());
    // Only the third skin has its own trail colour, so a change to it shows in the trail.
    pm->playerSkins = {Skin("Default", PlayerSkins::Default), Skin("VIP", PlayerSkins::VIP),
                       Skin("Ch2", PlayerSkins::Ch2, Color{1, 0, 0, 0.5f})};
    pm->startPositon = {0, -2, 0};
    pm->flappyStartPos = {-2.5f, -3, 0};
    pm->cameraStartPosition = {0, -5, -10};
    GameObject* pool = scene->CreateGameObject("Pool");
    pool->transform->SetParent(g->transform, false);
    pm->poolContainer = pool;
    g->SetActive(true);
    Frames(1);  // the manager's first frame
    return pm;
  }

  // Only the player type and world vary; the rest is fixed so that tests differ in nothing else.
  static LevelInfoPtr Level(PlayerType t, World w = World::Normal) {
    return std::make_shared<LevelInfo>(w, t, PlayerVisuals::OneBall, "test", false, false, false, 0, 0, 0, true);
  }

  // The casts here and in Vis give null when the current object is missing or of another class.
  DefaultPlayer* Ctrl() const { return dynamic_cast<DefaultPlayer*>(pm->currentPlayer.get()); }
  DefaultVisual* Vis() const { return dynamic_cast<DefaultVisual*>(pm->currentPlayerVisual.get()); }
  Ball* FirstBall() const { return Vis() && !Vis()->balls.empty() ? Vis()->balls[0].get() : nullptr; }
  // Dereferences Ctrl without a check, so a DefaultPlayer must be active.
  Vector2 BallPos() const { return Vector2(Ctrl()->transform()->position()); }

  // One touch that begins this frame (and ends the next).
  void Tap() {
    // Press and release happen at the same point, so the touch does not move. One tap advances the
    // game by two frames.
    Input::PointerDown(0, {375, 667});
    Frames(1);
    Input::PointerUp(0, {375, 667});
    Frames(1);
  }

  // gtest builds a new fixture for each test, so the counts start from zero every time.
  EventCounts n;
  PlayerManager* pm = nullptr;
  CameraFollow2D* follow = nullptr;
};

}  // namespace zorbly::playertest
