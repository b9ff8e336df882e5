#pragma once
// Every scene object and component carries a handle that is cleared when it is destroyed,
// so weak references (Ref<T>) and event subscriptions can tell a live target from a dead one.
#include <cstddef>
#include <memory>

namespace zorbly {

class Object;

struct ObjectHandle {
  Object* ptr = nullptr;
};

class Object {
 public:
  Object() : handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
  // A copy is a new object with a handle of its own.
  Object(const Object&) : Object() {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { handle_->ptr = nullptr; }
  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }

 private:
  std::shared_ptr<ObjectHandle> handle_;
};

// A weak handle to a scene object or component: reads as absent once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : raw_(p), handle_(p ? p->handle() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return handle_ && handle_->ptr ? raw_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { raw_ = nullptr; handle_.reset(); }

 private:
  T* raw_ = nullptr;
  std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace zorbly
