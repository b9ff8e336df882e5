#include "player/WallToWall.h"

#include "core/EventManager.h"
#include "platform/io/Log.h"
#include "player/TapPlayerFields.h"

namespace zorbly {

namespace {
// modifier is the starting side here.
const bool registered =
    RegisterComponent<WallToWall>("WallToWall", [](FieldList<WallToWall>& f) { AddTapPlayerFields(f); });
}  // namespace

void WallToWall::Subscribe(EventManager& ev) { ev.onPlayerHitWall.Add(this, &WallToWall::OnPlayerHitWall); }

void WallToWall::Unsubscribe(EventManager& ev) { ev.onPlayerHitWall.Remove(this, &WallToWall::OnPlayerHitWall); }

void WallToWall::OnTap() {
  if (inIdleState) return;
  // The side stays as the last wall set it; normalTap plays no part.
  Push(degree * static_cast<float>(modifier), pushForce);
  EventManager::Instance().SendOnPlayerJumpEvent();
}

void WallToWall::OnPlayerHitWall() {
  // The wall event comes after the physics step that met the wall, so the ball's motion since
  // the last frame is the way it went into it: a ball that moved left met a wall on its left
  // and goes right from now on, one that moved right met one on its right. A ball that did not
  // move sideways is told by the half of the course it is in.
  float x = BallPosition().x;
  if (lastPosition.x != x) modifier = lastPosition.x > x ? 1 : -1;
  else modifier = x > 0 ? -1 : 1;
  Log::Info("Change Modfier");
}

}  // namespace zorbly
