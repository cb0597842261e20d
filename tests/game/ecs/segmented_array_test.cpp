// The record array's walks: every element once in index order, across segment boundaries, with
// the look-ahead called for exactly the element `ahead` places on, before the current one.
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "game/ecs/segmented_array.hpp"

using Mallow::SegmentedArray;

TEST(SegmentedArrayTest, AWalkWithLookAheadSeesEachElementOnceAndLooksExactlyAhead) {
  // Segments hold 32, 64, 128, ... elements: the sizes sit on and around their boundaries, the
  // distances from none to more than a segment.
  for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 95u, 96u, 97u, 1000u}) {
    for (std::size_t ahead : {0u, 1u, 31u, 64u, 200u}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", ahead " << ahead);
      SegmentedArray<int> array;
      for (std::size_t i = 0; i < n; ++i) array.emplace_back(static_cast<int>(i));
      std::vector<std::pair<char, int>> calls;
      array.ForFirst(n, ahead, [&](const int& v) { calls.emplace_back('l', v); },
                     [&](int& v) { calls.emplace_back('f', v); });
      std::vector<std::pair<char, int>> expected;
      for (std::size_t i = 0; i < n; ++i) {
        if (ahead > 0 && i + ahead < n) expected.emplace_back('l', static_cast<int>(i + ahead));
        expected.emplace_back('f', static_cast<int>(i));
      }
      EXPECT_EQ(calls, expected);
    }
  }
}

TEST(SegmentedArrayTest, AWalkThatAppendsVisitsOnlyTheFirstN) {
  SegmentedArray<int> array;
  for (int i = 0; i < 40; ++i) array.emplace_back(i);
  std::vector<int> seen;
  array.ForFirst(40, 8, [](const int&) {}, [&](int& v) {
    seen.push_back(v);
    for (int k = 0; k < 10; ++k) array.emplace_back(100 + k);  // new segments while walking
  });
  ASSERT_EQ(seen.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(array.size(), 440u);
}
