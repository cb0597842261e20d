// Heap allocations made by this program, for the tests and benchmarks that check a pass
// allocates nothing (or count what it does allocate).
//
// Linking the sinkhole_alloc_counter object library replaces the global operator new and
// operator delete (every form: plain, array, aligned; the nothrow ones go through them) with a
// pair over malloc/free that counts each allocation. An object library's objects are always
// linked, so the replacement holds for the whole program, including code in other libraries.
#pragma once

#include <cstddef>

namespace sinkhole::test {

// The number of operator new calls since the program started. Safe to read from any thread;
// take the difference of two readings to count what lies between them.
std::size_t AllocationCount();

}  // namespace sinkhole::test
