/*
 * Reports two figures about the running process, live heap bytes from a source picked by the
 * preprocessor and resident memory read from procfs, and answers 0 where it has no source.
 */
#include "platform/io/Memory.h"

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define ZORBLY_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORBLY_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(ZORBLY_HEAP_FROM_SANITIZER)
// From the sanitizer's runtime (GCC ships the library but not this header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#if !defined(ZORBLY_HEAP_FROM_SANITIZER) && defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace zorbly::Memory {

size_t HeapBytesInUse() {
#if defined(ZORBLY_HEAP_FROM_SANITIZER)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (n != 2) return 0;
  long page = sysconf(_SC_PAGESIZE);
  // The second field of statm counts pages, not bytes: 2560 pages of 4096 bytes give 10485760. The
  // 4096 is used only when sysconf reports no positive page size.
  return static_cast<size_t>(resident) * static_cast<size_t>(page > 0 ? page : 4096);
}

}  // namespace zorbly::Memory
