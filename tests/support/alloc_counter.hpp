// Heap allocations made by this program, for the tests and benchmarks that check a pass
// allocates nothing (or count what it does allocate), told apart by who asked for them.
//
// Linking the sinkhole_alloc_counter object library replaces, for the whole program:
//  - every global operator new and delete (plain, array, aligned, nothrow, sized), over malloc;
//  - the malloc family (malloc, calloc, realloc, free, posix_memalign, aligned_alloc, memalign,
//    valloc, pvalloc), forwarding to glibc's own allocator (__libc_malloc and friends), so what
//    Bullet (btAlignedAlloc), GLU, Clipper, SDL, the GL driver and SQLite allocate is seen too.
// An object library's objects are always linked, so the replacement holds for code in shared
// libraries as well.
//
// Each allocation is filed by its caller: the return address of operator new or malloc, looked
// up with _dl_find_object. A caller inside this executable is our own code. A caller inside the
// C or C++ runtime (libc, libm, libstdc++, libgcc_s: std::string's out-of-line members, fopen,
// strdup...) is passed over by unwinding to the first caller outside the runtime, which decides.
// So is a function this executable exports: a template it shares with a library (a
// std::vector<ClipperLib::IntPoint> member, say) may be the executable's copy running for the
// library, whose calls bind to it. Any other shared object is a library. Callers outside the runtime cost one comparison (our
// code) or a small cached range lookup (a library); only runtime callers pay for an unwind.
//
// Under AddressSanitizer (and the other sanitizers that own malloc) the malloc family stays the
// sanitizer's: operator new is still replaced and filed as above, and direct malloc-family calls
// are counted through the sanitizer's allocation hook and filed as libraries' (our code
// allocates through new).
//
// Counting and filing allocate nothing and take no lock; a realloc counts as one allocation
// unless it only frees (a size of zero).
#pragma once

#include <cstddef>

namespace sinkhole::test {

struct Allocations {
  std::size_t own = 0;        // asked for by this program's own code
  std::size_t libraries = 0;  // asked for by a library (or the runtime on its own behalf)
  std::size_t total() const { return own + libraries; }
  friend Allocations operator-(Allocations a, Allocations b) { return {a.own - b.own, a.libraries - b.libraries}; }
  Allocations& operator+=(Allocations b) {
    own += b.own;
    libraries += b.libraries;
    return *this;
  }
};

// Allocations since the program started. Safe to read from any thread; take the difference of
// two readings to count what lies between them.
Allocations AllocationTally();

// AllocationTally().total(): every allocation, ours and the libraries'.
std::size_t AllocationCount();

// AllocationTally().own: our own code's allocations only.
std::size_t OwnAllocationCount();

// Whether a direct malloc-family call is filed by its caller (false under a sanitizer that owns
// malloc, where such calls are counted but filed as libraries').
bool MallocCallsAreFiledByCaller();

}  // namespace sinkhole::test
