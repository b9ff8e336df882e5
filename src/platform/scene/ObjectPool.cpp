#include "platform/scene/ObjectPool.h"

#include "platform/scene/Object.h"

#include <mutex>
#include <vector>

namespace zorbly {

namespace {

constexpr size_t kClasses = ObjectPool::kMaxBlock / ObjectPool::kGranule;
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Per thread, so taking and returning a block needs no lock. A block freed on another thread
// than the one that made it simply joins that thread's list; slabs are never returned.
struct ThreadPool {
  FreeBlock* free[kClasses];
  size_t count[kClasses];
  char* slab;
  size_t slabLeft;
};
thread_local ThreadPool tPool;

// Every slab ever carved, so the memory stays reachable (leak checkers) and is not lost.
std::mutex gSlabMutex;
std::vector<void*>& Slabs() {
  static std::vector<void*>* s = new std::vector<void*>();
  return *s;
}

inline size_t ClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / ObjectPool::kGranule; }

void* Carve(ThreadPool& tp, size_t blockBytes) {
  if (tp.slabLeft < blockBytes) {
    // The tail of the old slab goes on the free lists of the sizes it fits.
    while (tp.slabLeft >= ObjectPool::kGranule) {
      size_t c = ClassOf(tp.slabLeft);
      if ((c + 1) * ObjectPool::kGranule > tp.slabLeft) --c;
      size_t sz = (c + 1) * ObjectPool::kGranule;
      auto* b = reinterpret_cast<FreeBlock*>(tp.slab);
      b->next = tp.free[c];
      tp.free[c] = b;
      ++tp.count[c];
      tp.slab += sz;
      tp.slabLeft -= sz;
    }
    void* slab = ::operator new(kSlabBytes);
    {
      std::lock_guard<std::mutex> lock(gSlabMutex);
      Slabs().push_back(slab);
    }
    tp.slab = static_cast<char*>(slab);
    tp.slabLeft = kSlabBytes;
  }
  void* p = tp.slab;
  tp.slab += blockBytes;
  tp.slabLeft -= blockBytes;
  return p;
}

}  // namespace

void* ObjectPool::Allocate(size_t bytes) {
  if (bytes > kMaxBlock) return ::operator new(bytes);
  size_t c = ClassOf(bytes);
  ThreadPool& tp = tPool;
  if (FreeBlock* b = tp.free[c]) {
    tp.free[c] = b->next;
    --tp.count[c];
    // Freed blocks are often long out of the cache: fetch the next one now, so the next
    // request of this size does not wait for it (prefetching null is harmless).
    __builtin_prefetch(b->next, 1);
    return b;
  }
  return Carve(tp, (c + 1) * kGranule);
}

void ObjectPool::Free(void* p, size_t bytes) noexcept {
  if (!p) return;
  if (bytes > kMaxBlock) {
    ::operator delete(p);
    return;
  }
  size_t c = ClassOf(bytes);
  ThreadPool& tp = tPool;
  auto* b = static_cast<FreeBlock*>(p);
  b->next = tp.free[c];
  tp.free[c] = b;
  ++tp.count[c];
}

size_t ObjectPool::FreeCount(size_t bytes) {
  if (bytes > kMaxBlock) return 0;
  return tPool.count[ClassOf(bytes)];
}

// ---- Object ---------------------------------------------------------------------------

void* Object::operator new(std::size_t bytes) {
#if ZORBLY_POOL_OBJECTS
  return ObjectPool::Allocate(bytes);
#else
  return ::operator new(bytes);
#endif
}

void Object::operator delete(void* p, std::size_t bytes) noexcept {
#if ZORBLY_POOL_OBJECTS
  ObjectPool::Free(p, bytes);
#else
  (void)bytes;
  ::operator delete(p);
#endif
}

std::shared_ptr<ObjectHandle> Object::MakeHandle(Object* self) {
#if ZORBLY_POOL_OBJECTS
  return std::allocate_shared<ObjectHandle>(PoolAllocator<ObjectHandle>(), ObjectHandle{self});
#else
  return std::make_shared<ObjectHandle>(ObjectHandle{self});
#endif
}

}  // namespace zorbly
