// Marks memory that a pool of ours holds for reuse as off limits to AddressSanitizer, so a read
// or write through a pointer to a freed pooled object is reported as it would be for the heap.
// Outside an AddressSanitizer build both calls do nothing.
//
// A pool keeps its free list's link in the first word of each free block: it unpoisons that word
// to follow the list and the whole block when it hands the block out.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POISON_POOLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POISON_POOLS 1
#endif
#endif

#if defined(ENGINE_POISON_POOLS)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

// True in a build whose pools poison their free blocks.
inline constexpr bool kPoolsPoisoned =
#if defined(ENGINE_POISON_POOLS)
    true;
#else
    false;
#endif

inline void PoisonPooled(const void* p, std::size_t bytes) {
#if defined(ENGINE_POISON_POOLS)
  ASAN_POISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

inline void UnpoisonPooled(const void* p, std::size_t bytes) {
#if defined(ENGINE_POISON_POOLS)
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

// Whether the byte at p is poisoned (always false outside an AddressSanitizer build).
inline bool IsPoolPoisoned(const void* p) {
#if defined(ENGINE_POISON_POOLS)
  return __asan_address_is_poisoned(p) != 0;
#else
  (void)p;
  return false;
#endif
}

}  // namespace engine
