#pragma once
// Scene-data fields every tap controller registers, for the Register of each one.
#include "platform/scene/Reflection.h"
#include "player/TapPlayer.h"

namespace zorbly {

template <class T>
void AddTapPlayerFields(FieldList<T>& f) {
  f.Add("pushForce", &T::pushForce);
  f.Add("ingameGravityScale", &T::ingameGravityScale);
  f.Add("gravityMaxSpeed", &T::gravityMaxSpeed);
  f.Add("degree", &T::degree);
  f.Add("normalTap", &T::normalTap);
  f.Add("angularMaxSpeed", &T::angularMaxSpeed);
  f.Add("modifier", &T::modifier);
  f.Method("OnTap", &T::OnTap);
}

}  // namespace zorbly
