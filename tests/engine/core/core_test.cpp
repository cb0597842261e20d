// Engine core: multicast raise semantics, random ranges, the log sink, bounded histories.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounded_history.hpp"
#include "engine/core/log.hpp"
#include "engine/core/multicast.hpp"
#include "engine/core/random.hpp"
#include "tests/support/alloc_counter.hpp"  // counts this program's heap allocations

namespace {

using engine::Multicast;
using sinkhole::test::AllocationCount;

// Each handler records v * 10 plus its own digit, so one number shows both the argument and who
// ran: raising with 3 gives 31 from a, 32 from the lambda, then 31 from a's second entry.
TEST(MulticastTest, RunsInSubscriptionOrderAndTwiceWhenAddedTwice) {
  std::vector<int> calls;
  Multicast<int> m;
  auto a = [&](int v) { calls.push_back(v * 10 + 1); };
  m += a;
  m += [&](int v) { calls.push_back(v * 10 + 2); };
  m += a;
  m(3);
  EXPECT_EQ(calls, (std::vector<int>{31, 32, 31}));
}

TEST(MulticastTest, ARaiseRunsTheListItBeganWith) {
  Multicast<> m;
  std::vector<std::string> calls;
  // The closure still uses its captures after Clear has emptied the list, so a raise must keep the
  // running handler alive until it returns.
  m += [&] {
    calls.push_back("first clears");
    m.Clear();
    m += [&] { calls.push_back("added during the raise"); };
  };
  m += [&] { calls.push_back("second still runs"); };
  m();
  EXPECT_EQ(calls, (std::vector<std::string>{"first clears", "second still runs"}));
  calls.clear();
  m();
  EXPECT_EQ(calls, (std::vector<std::string>{"added during the raise"}));
}

TEST(MulticastTest, RaisingAllocatesNothingAndEmptyDoesNothing) {
  Multicast<int, float> empty;
  empty(1, 2.0f);
  int sum = 0;
  Multicast<int, float> m;
  for (int i = 0; i < 4; ++i) m += [&sum](int a, float) { sum += a; };
  // Read after the four handlers are added, so that only the raises are measured; 1000 raises of 4
  // handlers adding 1 give the 4000 below.
  const std::size_t before = AllocationCount();
  for (int i = 0; i < 1000; ++i) m(1, 0.5f);
  EXPECT_EQ(AllocationCount(), before);
  EXPECT_EQ(sum, 4000);
}

TEST(MulticastTest, ASubscriptionTakesOnlyItsHandlerOutWhicheverGoesFirst) {
  std::vector<std::string> calls;
  Multicast<> m;
  m += [&] { calls.push_back("added"); };
  engine::Subscription first = m.Subscribe([&] { calls.push_back("first"); });
  engine::Subscription second = m.Subscribe([&] { calls.push_back("second"); });
  EXPECT_EQ(m.Count(), 3u);
  // The earlier entry goes first: the second handle must still find its own handler once the one
  // before it has left the list.
  first.Reset();
  EXPECT_FALSE(first.active());
  EXPECT_TRUE(second.active());
  m();
  EXPECT_EQ(calls, (std::vector<std::string>{"added", "second"}));

  // A list moved elsewhere keeps its subscriptions; one destroyed leaves them harmless.
  auto moved = std::make_unique<Multicast<>>(std::move(m));
  // This handle was made on m, yet the count of the moved list falls from 2 to 1, leaving the
  // handler added with +=.
  second.Reset();
  EXPECT_EQ(moved->Count(), 1u);
  engine::Subscription outlives = moved->Subscribe([] {});
  moved.reset();
  EXPECT_FALSE(outlives.active());
  outlives.Reset();  // no list: nothing to do, nothing touched

  // A raise runs the list it began with, even when a handler unsubscribes another.
  calls.clear();
  Multicast<> r;
  // Declared ahead of dropper so its lambda can capture it, but filled afterwards, which puts its
  // handler behind dropper's in the list.
  engine::Subscription later;
  engine::Subscription dropper = r.Subscribe([&] {
    calls.push_back("drops the next");
    later.Reset();
  });
  later = r.Subscribe([&] { calls.push_back("still runs this time"); });
  r();
  r();
  EXPECT_EQ(calls, (std::vector<std::string>{"drops the next", "still runs this time", "drops the next"}));
}

TEST(MulticastTest, ASubscriptionSetDropsEveryHandlerWhenItGoes) {
  Multicast<int> a;
  Multicast<int> b;
  int sum = 0;
  {
    // The weights 1, 10 and 100 tell the handlers apart: a gives 1 + 100 and b gives 10, so 111
    // means each ran once.
    engine::SubscriptionSet set;
    set += a.Subscribe([&](int v) { sum += v; });
    set += b.Subscribe([&](int v) { sum += 10 * v; });
    set += a.Subscribe([&](int v) { sum += 100 * v; });
    a(1);
    b(1);
    EXPECT_EQ(sum, 111);
  }
  EXPECT_TRUE(a.Empty());
  EXPECT_TRUE(b.Empty());
  a(1);
  b(1);
  EXPECT_EQ(sum, 111);
}

TEST(RandomTest, RangesKeepTheirBounds) {
  // A fixed seed makes the draws the same on each run, so seeing both ends in 2000 tries cannot
  // fail by chance.
  engine::random::Seed(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = engine::random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the upper bound is excluded for integers";
    sawLow |= v == 0;
    sawHigh |= v == 2;
    const float f = engine::random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(engine::random::Range(5, 5), 5) << "an empty range gives its lower bound";
}

TEST(RandomTest, ASeedRepeatsTheSequence) {
  engine::random::Seed(42);
  std::vector<int> a;
  for (int i = 0; i < 20; ++i) a.push_back(engine::random::Range(0, 1000));
  engine::random::Seed(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::random::Range(0, 1000), a[i]);
}

TEST(BoundedHistoryTest, KeepsTheLatestRecordsInOrderWithinItsLimit) {
  engine::BoundedHistory<int> h(8);
  for (int i = 0; i < 8; ++i) h.Add(i);
  EXPECT_EQ(h.items(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(h.dropped(), 0u);
  h.Add(8);  // full: the older half goes first
  EXPECT_EQ(h.items(), (std::vector<int>{4, 5, 6, 7, 8}));
  EXPECT_EQ(h.dropped(), 4u);
  // Dropping half leaves 5 items, so 9, 10 and 11 fill the list again and 12 causes the next drop.
  for (int i = 9; i < 1000; ++i) {
    h.Add(i);
    ASSERT_LE(h.items().size(), 8u);
  }
  EXPECT_EQ(h.items().back(), 999);
  // Kept and dropped together account for the 1000 records added, 0 to 999.
  EXPECT_EQ(h.items().size() + h.dropped(), 1000u);
  h.Clear();
  EXPECT_TRUE(h.items().empty());
  EXPECT_EQ(h.dropped(), 0u);
}

TEST(LogTest, LinesReachTheInstalledSink) {
  std::vector<std::pair<engine::log::Level, std::string>> lines;
  // The text is copied into a string because a string_view does not own what it points to.
  engine::log::SetSink([&](engine::log::Level l, std::string_view m) { lines.emplace_back(l, std::string(m)); });
  engine::log::Warning("careful");
  engine::log::Error("broken");
  // Reset before the assertions: a failing ASSERT returns at once, and the sink would stay
  // installed with a reference to the destroyed lines.
  engine::log::ResetSink();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, engine::log::Level::Warning);
  EXPECT_EQ(lines[1].second, "broken");
}

}  // namespace
