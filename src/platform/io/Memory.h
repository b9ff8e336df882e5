#pragma once
// How much memory the process holds, for soak runs and the automation dump.
#include <cstddef>

namespace zorbly::Memory {

// Bytes handed out by the heap and not yet freed. Under the address sanitizer its own count is
// used, so freed blocks waiting in its quarantine are not mistaken for growth.
size_t HeapBytesInUse();
// Resident set size of the process in bytes (0 where the system does not say).
size_t ResidentBytes();

}  // namespace zorbly::Memory
