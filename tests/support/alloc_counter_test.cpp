// The counting allocator: every form of new and of the malloc family is counted, its memory is
// usable (aligned where asked), each allocation is filed as our own code's or a library's, and
// reading the count or freeing memory counts nothing. Every pointer goes through Opaque, so no
// compiler may drop a new/delete or malloc/free pair the test makes.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/support/alloc_counter.hpp"

namespace {

using sinkhole::test::Allocations;
using sinkhole::test::AllocationTally;

// Hands a pointer to code the optimiser cannot see into, so the allocation behind it must happen.
template <class T>
T* Opaque(T* p) {
  asm volatile("" : "+r"(p) : : "memory");
  return p;
}

struct alignas(64) Wide {
  unsigned char bytes[64];
};

bool AlignedTo(const void* p, std::size_t align) { return reinterpret_cast<std::uintptr_t>(p) % align == 0; }

struct Case {
  const char* name;
  std::size_t allocations;
  std::function<void()> allocate;  // allocates and frees
};

void ExpectCounted(const Case& c, bool ownCode) {
  const Allocations before = AllocationTally();
  c.allocate();
  const Allocations made = AllocationTally() - before;
  EXPECT_EQ(made.total(), c.allocations) << c.name;
  EXPECT_EQ(ownCode ? made.own : made.libraries, c.allocations) << c.name << (ownCode ? ": filed as a library's" : ": filed as ours");
}

TEST(AllocCounterTest, EachFormOfNewIsCountedAsOurs) {
  const Case cases[] = {
      {"new", 1, [] { delete Opaque(new int(1)); }},
      {"new[]", 1, [] { delete[] Opaque(new int[8]); }},
      {"aligned new", 1,
       [] {
         Wide* w = Opaque(new Wide);
         EXPECT_TRUE(AlignedTo(w, 64));
         delete w;
       }},
      {"aligned new[]", 1,
       [] {
         Wide* w = Opaque(new Wide[3]);
         EXPECT_TRUE(AlignedTo(w, 64));
         delete[] w;
       }},
      {"nothrow new", 1, [] { delete Opaque(new (std::nothrow) int(2)); }},
      {"nothrow new[]", 1, [] { delete[] Opaque(new (std::nothrow) int[4]); }},
      {"aligned nothrow new", 1,
       [] {
         Wide* w = Opaque(new (std::nothrow) Wide);
         EXPECT_TRUE(AlignedTo(w, 64));
         delete w;
       }},
      {"zero bytes", 1, [] { ::operator delete(Opaque(::operator new(0))); }},
      {"sized delete", 1, [] { ::operator delete(Opaque(::operator new(24)), 24); }},
      // The string and its buffer; the buffer is made inside libstdc++, on our behalf.
      {"make_unique<std::string>", 2,
       [] {
         auto p = std::make_unique<std::string>(100, 'x');
         EXPECT_EQ(Opaque(p.get())->size(), 100u);
       }},
  };
  for (const Case& c : cases) ExpectCounted(c, true);
}

TEST(AllocCounterTest, EachFormOfMallocIsCounted) {
  const Case cases[] = {
      {"malloc", 1, [] { std::free(Opaque(std::malloc(40))); }},
      {"malloc(0)", 1, [] { std::free(Opaque(std::malloc(0))); }},
      {"calloc", 1,
       [] {
         auto* p = Opaque(static_cast<unsigned char*>(std::calloc(16, 4)));
         EXPECT_EQ(p[63], 0);
         std::free(p);
       }},
      {"realloc grows", 2,
       [] {
         void* p = Opaque(std::malloc(8));
         std::free(Opaque(std::realloc(p, 4096)));
       }},
      {"realloc(nullptr)", 1, [] { std::free(Opaque(std::realloc(nullptr, 32))); }},
      {"posix_memalign", 1,
       [] {
         void* p = nullptr;
         ASSERT_EQ(posix_memalign(&p, 128, 100), 0);
         EXPECT_TRUE(AlignedTo(Opaque(p), 128));
         std::free(p);
       }},
      {"aligned_alloc", 1,
       [] {
         void* p = Opaque(std::aligned_alloc(256, 512));
         EXPECT_TRUE(AlignedTo(p, 256));
         std::free(p);
       }},
      {"memalign", 1,
       [] {
         void* p = Opaque(memalign(64, 10));
         EXPECT_TRUE(AlignedTo(p, 64));
         std::free(p);
       }},
      // strdup's malloc is libc's own call, made for us.
      {"strdup", 1,
       [] {
         char* s = Opaque(strdup("sinkhole"));
         EXPECT_STREQ(s, "sinkhole");
         std::free(s);
       }},
  };
  // Where a sanitizer owns malloc the direct calls are counted but filed as libraries'.
  for (const Case& c : cases) ExpectCounted(c, sinkhole::test::MallocCallsAreFiledByCaller());
}

TEST(AllocCounterTest, ALibrarysAllocationIsFiledAsTheLibrarys) {
  // Bullet's aligned allocator calls malloc from inside libLinearMath.
  const Case bullet{"btAlignedAlloc", 1, [] { btAlignedFree(Opaque(btAlignedAlloc(100, 16))); }};
  ExpectCounted(bullet, false);
}

TEST(AllocCounterTest, ReadingAndFreeingCountNothing) {
  std::vector<int>* v = Opaque(new std::vector<int>(1000, 7));
  void* m = Opaque(std::malloc(100));
  const Allocations before = AllocationTally();
  for (int i = 0; i < 10; ++i) (void)AllocationTally();
  delete v;
  std::free(m);
  std::free(nullptr);
  const Allocations after = AllocationTally();
  EXPECT_EQ(after.own, before.own);
  EXPECT_EQ(after.libraries, before.libraries);
}

}  // namespace
