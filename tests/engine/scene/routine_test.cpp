// Frame routines: frame accounting of waits and nested routines, pausing and ending.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/core/poison.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/alloc_counter.hpp"

using namespace engine;

namespace {

struct Host : Behaviour<Host> {};

std::vector<std::int64_t> g_marks;

Routine Immediate() { co_return; }
Routine OneFrame() { co_await NextFrame{}; }
Routine Outer(int* stage) {
  *stage = 1;
  co_await Immediate();  // ends at once: no frame
  g_marks.push_back(Runtime::Current().time().frameCount);
  co_await OneFrame();   // one frame
  g_marks.push_back(Runtime::Current().time().frameCount);
  *stage = 2;
  co_await NextFrame{};
  *stage = 3;
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_marks.clear();
    host = loop.scenes().CreateScene("S")->CreateObject("h")->AddBehaviour<Host>();
    loop.Frame(1 / 60.f);  // frame 1
  }
  FrameLoop loop;
  Host* host = nullptr;
};

TEST_F(RoutineTest, NestedRoutineThatEndsAtOnceCostsNoFrame) {
  int stage = 0;
  host->StartRoutine(Outer(&stage));
  EXPECT_EQ(stage, 1);
  ASSERT_EQ(g_marks.size(), 1u);
  EXPECT_EQ(g_marks[0], 1) << "the immediate child returned within the starting frame";
  loop.Frame(1 / 60.f);  // frame 2: OneFrame ends, outer goes on in the same frame
  ASSERT_EQ(g_marks.size(), 2u);
  EXPECT_EQ(g_marks[1], 2);
  EXPECT_EQ(stage, 2);
  loop.Frame(1 / 60.f);
  EXPECT_EQ(stage, 3);
  EXPECT_EQ(loop.runtime().routines().running(), 0u);
}

// A routine started again once an earlier one of its kind has ended (a fighter's recoil, every
// clash) takes the memory that one left: its frame, a nested routine's and the scheduler's
// state. The first round makes them.
TEST_F(RoutineTest, StartedAgainAfterAnEndARoutineAllocatesNothing) {
  int stage = 0;
  const auto round = [&] {
    host->StartRoutine(Outer(&stage));
    for (int i = 0; i < 3; ++i) loop.Frame(1 / 60.f);
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(loop.runtime().routines().running(), 0u);
  };
  round();
  g_marks.reserve(g_marks.size() + 8);  // the routine's own marks
  const sinkhole::test::Allocations before = sinkhole::test::AllocationTally();
  round();
  EXPECT_EQ((sinkhole::test::AllocationTally() - before).own, 0u);
}

TEST_F(RoutineTest, PausedWhileInactiveAndEndedWithItsBehaviour) {
  int count = 0;
  auto counter = [](int* c) -> Routine {
    for (;;) {
      ++*c;
      co_await NextFrame{};
    }
  };
  host->StartRoutine(counter(&count));
  EXPECT_EQ(count, 1);
  loop.Frame(1 / 60.f);
  EXPECT_EQ(count, 2);
  host->sceneObject()->SetActive(false);
  loop.RunFrames(3);
  EXPECT_EQ(count, 2);
  host->sceneObject()->SetActive(true);
  loop.Frame(1 / 60.f);
  EXPECT_EQ(count, 3);
  SceneObject::Destroy(host->sceneObject());
  loop.RunFrames(2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(loop.runtime().routines().running(), 0u);
}

TEST_F(RoutineTest, WaitUntilAlreadyTrueCostsNoFrame) {
  bool flag = true;
  int after = 0;
  auto r = [](bool* f, int* a) -> Routine {
    co_await WaitUntil([f] { return *f; });
    *a = 1;
  };
  host->StartRoutine(r(&flag, &after));
  EXPECT_EQ(after, 1);
}

}  // namespace

// A routine's frame handed back to the pool is off limits to AddressSanitizer until a routine
// of its size class takes it again.
TEST_F(RoutineTest, AFrameBackInThePoolIsPoisonedUntilReused) {
  if (!kPoolsPoisoned) GTEST_SKIP() << "needs an AddressSanitizer build";
  constexpr std::size_t kSize = 200;
  void* frame = Routine::promise_type::operator new(kSize);
  EXPECT_FALSE(IsPoolPoisoned(static_cast<char*>(frame) + kSize - 1));
  Routine::promise_type::operator delete(frame, kSize);
  EXPECT_TRUE(IsPoolPoisoned(static_cast<char*>(frame) + kSize - 1));
  void* again = Routine::promise_type::operator new(kSize);
  ASSERT_EQ(again, frame);
  EXPECT_FALSE(IsPoolPoisoned(again));
  EXPECT_FALSE(IsPoolPoisoned(static_cast<char*>(again) + kSize - 1));
  Routine::promise_type::operator delete(again, kSize);
}
