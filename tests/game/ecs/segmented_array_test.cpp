// The segmented array's walk with a look ahead: every element once and in order, the look ahead
// exactly `distance` elements on and never past the count taken at the start, and appends made
// by the walk left out of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "game/ecs/segmented_array.hpp"

namespace {

using Mallow::SegmentedArray;

TEST(SegmentedArrayTest, AWalkWithALookAheadSeesEachElementOnceAndLooksOnlyWithinItsCount) {
  struct Case {
    std::size_t size, distance;
  };
  // Sizes across segment ends (32, 96, 224); distances of none, one, within and past a segment.
  for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{31, 0}, Case{32, 1}, Case{97, 64}, Case{250, 40}, Case{250, 300}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " distance " << c.distance);
    SegmentedArray<std::size_t> values;
    for (std::size_t i = 0; i < c.size; ++i) values.emplace_back(i);
    std::vector<std::size_t> visited, looked;
    values.ForFirstAhead(
        values.size(), c.distance, [&](const std::size_t& v) { looked.push_back(v); },
        [&](std::size_t& v) {
          visited.push_back(v);
          values.emplace_back(1000 + v);  // appended during the walk: neither visited nor looked at
        });
    std::vector<std::size_t> all, ahead;
    for (std::size_t i = 0; i < c.size; ++i) all.push_back(i);
    for (std::size_t i = c.distance; i < c.size; ++i) ahead.push_back(i);
    EXPECT_EQ(visited, all);
    EXPECT_EQ(looked, ahead);
    EXPECT_EQ(values.size(), 2 * c.size);
  }
}

}  // namespace
