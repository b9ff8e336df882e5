#pragma once
// Every scene object and component carries a handle that is cleared when it is destroyed,
// so weak references (Ref<T>) and event subscriptions can tell a live target from a dead one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace zorbly {

class Object;

struct ObjectHandle {
  Object* ptr = nullptr;
};

class RemapMap;

class Object {
 public:
  Object() = default;
  // A copy is a new object with a handle of its own.
  Object(const Object&) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {
    if (handle_) handle_->ptr = nullptr;
  }
  // Objects and components come from the scene's block pool (platform/scene/ObjectPool.h).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;
  static void* operator new(std::size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); }
  static void operator delete(void* p, std::size_t bytes, std::align_val_t a) noexcept { ::operator delete(p, bytes, a); }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
  // Made on first use: most objects of a prefab copy are never referenced or subscribed, and
  // each handle is an allocation.
  const std::shared_ptr<ObjectHandle>& handle() const {
    if (!handle_) handle_ = MakeHandle(const_cast<Object*>(this));
    return handle_;
  }

 private:
  friend class RemapMap;
  static std::shared_ptr<ObjectHandle> MakeHandle(Object* self);
  mutable std::shared_ptr<ObjectHandle> handle_;
  // Where this object was last entered in a RemapMap (as an original), so a look-up during
  // a copy needs no search; only trusted when that entry names this object.
  mutable unsigned remapSlot_ = ~0u;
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

// dynamic_cast with its answer remembered per dynamic type. The answer (and the pointer
// adjustment) only depends on the object's most-derived type, and the component look-ups ask
// the same few questions of the same few types all the time; the compiler's own cast walks
// the class hierarchy comparing type names for every miss.
namespace detail {
struct CastCacheEntry {
  const std::type_info* type;
  std::ptrdiff_t offset;
};
constexpr std::ptrdiff_t kNotThatType = PTRDIFF_MIN;
constexpr size_t kCastCacheSize = 16;  // direct-mapped; a collision just asks again
template <class T, class From>
struct CastCache {
  // One per thread, so a look-up made off the frame's thread never races with it.
  static CastCacheEntry* Table() {
    static thread_local CastCacheEntry table[kCastCacheSize];
    return table;
  }
};
}  // namespace detail

template <class T, class From>
T* FastCast(From* p) {
  static_assert(std::is_polymorphic_v<From>);
  if constexpr (std::is_base_of_v<T, From> || std::is_same_v<std::remove_cv_t<T>, std::remove_cv_t<From>>) {
    return p;
  } else {
    if (!p) return nullptr;
    const std::type_info* ti = &typeid(*p);
    auto slot = (reinterpret_cast<std::uintptr_t>(ti) >> 4) % detail::kCastCacheSize;
    detail::CastCacheEntry& e = detail::CastCache<T, std::remove_cv_t<From>>::Table()[slot];
    if (e.type == ti) {
      if (e.offset == detail::kNotThatType) return nullptr;
      using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
      return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + e.offset);
    }
    T* r = dynamic_cast<T*>(p);
    e.type = ti;
    e.offset = r ? reinterpret_cast<const char*>(r) - reinterpret_cast<const char*>(p) : detail::kNotThatType;
    return r;
  }
}

}  // namespace zorbly
