// The counting operator new: every form of allocation is counted and its memory is usable
// (aligned where asked); reading the count and freeing memory count nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/support/alloc_counter.hpp"

namespace {

using sinkhole::test::AllocationCount;

struct alignas(64) Wide {
  unsigned char bytes[64];
};

bool AlignedTo(const void* p, std::size_t align) { return reinterpret_cast<std::uintptr_t>(p) % align == 0; }

TEST(AllocCounterTest, EachFormOfNewIsCounted) {
  struct Case {
    const char* name;
    std::size_t allocations;
    std::function<void()> allocate;  // allocates and frees
  };
  const Case cases[] = {
      {"new", 1, [] { delete new int(1); }},
      {"new[]", 1, [] { delete[] new int[8]; }},
      {"aligned new", 1,
       [] {
         Wide* w = new Wide;
         EXPECT_TRUE(AlignedTo(w, 64));
         delete w;
       }},
      {"aligned new[]", 1,
       [] {
         Wide* w = new Wide[3];
         EXPECT_TRUE(AlignedTo(w, 64));
         delete[] w;
       }},
      {"nothrow new", 1, [] { delete new (std::nothrow) int(2); }},
      {"zero bytes", 1, [] { ::operator delete(::operator new(0)); }},
      // The string and its buffer.
      {"make_unique<std::string>", 2, [] { auto p = std::make_unique<std::string>(100, 'x'); EXPECT_EQ(p->size(), 100u); }},
  };
  for (const Case& c : cases) {
    const std::size_t before = AllocationCount();
    c.allocate();
    EXPECT_EQ(AllocationCount() - before, c.allocations) << c.name;
  }
}

TEST(AllocCounterTest, ReadingAndFreeingCountNothing) {
  std::vector<int>* v = new std::vector<int>(1000, 7);
  const std::size_t before = AllocationCount();
  for (int i = 0; i < 10; ++i) (void)AllocationCount();
  delete v;
  EXPECT_EQ(AllocationCount(), before);
}

}  // namespace
