// Linked only into sinkhole-counted: hands the counting allocator's tally to the --bench
// statistics, which then print the allocations per frame.
#include "app/frame_stats.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

sinkhole_app::AllocationCounts Read() {
  const sinkhole::test::Allocations a = sinkhole::test::AllocationTally();
  return {a.own, a.libraries};
}

const bool kRegistered = (sinkhole_app::FrameStats::SetAllocationReader(&Read), true);

}  // namespace
