#pragma once
// Pointer callbacks that UI components implement, and value-carrying UI events.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

// One pointer (touch) as the event system sees it; positions in screen pixels, y up.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 pressPosition;
  Vector2 delta;     // since the previous event for this pointer
  bool dragging = false;
};

// Press and click: the event system sends these to the first component on the hit object or
// its parents that implements them.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerEnter(const PointerEventData&) {}  // only while pressed (touch UIs have no hover)
  virtual void OnPointerExit(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
};

// Dragging: the first component on the hit object or its parents that implements it gets the
// drag once the pointer has moved past the threshold; that press then clicks nothing.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

// An event that carries a value (a toggle's state, a field's text, a scroll position).
// Bindings from scene data are those of ActionEvent; a binding without "arg" whose method
// takes the value's type (bool, or text) gets the value itself.
template <class T>
class ValueEvent {
 public:
  ActionEvent calls;
  void AddListener(std::function<void(T)> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke(const T& value) const {
    auto b = calls.bindings;  // a handler may reconfigure the component
    for (auto& x : b) {
      Component* c = x.target.get();
      if (!c || !x.info) continue;
      MethodArg a = x.arg;
      if (std::holds_alternative<std::monostate>(a)) {
        if constexpr (std::is_same_v<T, bool>) {
          if (x.info->argKind == 3) a = value;
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (x.info->argKind == 4) a = value;
        }
      }
      x.info->call(*c, a);
    }
    auto l = listeners_;
    for (auto& f : l) f(value);
  }

 private:
  std::vector<std::function<void(T)>> listeners_;
};

template <class T>
struct FieldCodec<ValueEvent<T>> {
  static constexpr bool kHasRefs = true;
  static bool Read(const Json& j, ValueEvent<T>& v, LoadContext& ctx) {
    return FieldCodec<ActionEvent>::Read(j, v.calls, ctx);
  }
  static void Remap(ValueEvent<T>& v, const RemapMap& m) { FieldCodec<ActionEvent>::Remap(v.calls, m); }
};
template <class T>
struct FieldTraits<ValueEvent<T>> {
  static constexpr FieldKind kKind = FieldKind::Action;
  static bool Same(const ValueEvent<T>& a, const ValueEvent<T>& b, const RemapMap& m) { return SameAction(a.calls, b.calls, m); }
};

}  // namespace zorbly
