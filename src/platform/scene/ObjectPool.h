#pragma once
// Free lists for the scene's small, short-lived blocks: objects, components and their handles.
//
// A layer copy makes a few hundred of them and a destroyed layer frees them all at once; the
// general allocator then spends most of the next copy sorting the freed chunks back into its
// bins. Here a freed block goes on the free list of its size and the next request of that size
// takes it back. Memory is carved from large slabs that are kept for the life of the program
// (the scene's peak, not its sum).
#include <cstddef>
#include <new>

// Under AddressSanitizer every object keeps its own allocation, so use-after-free and leaks of
// scene objects are still caught; the pool itself stays testable.
#if defined(__SANITIZE_ADDRESS__)
#define ZORBLY_POOL_OBJECTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORBLY_POOL_OBJECTS 0
#endif
#endif
#ifndef ZORBLY_POOL_OBJECTS
#define ZORBLY_POOL_OBJECTS 1
#endif

namespace zorbly {

class ObjectPool {
 public:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kMaxBlock = 1024;  // larger requests go to the general allocator

  // Never null (throws std::bad_alloc like operator new). Blocks are 16-byte aligned.
  static void* Allocate(size_t bytes);
  // `bytes` must be the size that was asked for.
  static void Free(void* p, size_t bytes) noexcept;

  // Blocks of that size class on this thread's free list (tests).
  static size_t FreeCount(size_t bytes);
};

// An allocator (handles, per-object lists) that draws from the pool where objects do.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
#if ZORBLY_POOL_OBJECTS
  T* allocate(size_t n) { return static_cast<T*>(ObjectPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { ObjectPool::Free(p, n * sizeof(T)); }
#else
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, size_t) noexcept { ::operator delete(p); }
#endif
  template <class U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const PoolAllocator<U>&) const { return false; }
};

}  // namespace zorbly
