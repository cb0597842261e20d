// The runtime through the built executable: faults thrown on purpose (a game system, a scene
// behaviour, a routine) are logged once and the bot still plays its stages to the end; a late
// resource worker changes nothing in a seeded run's trace; a stage paused through SDL's events
// goes on exactly where it stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/e2e/sinkhole_run.hpp"

namespace {

using namespace sinkhole::test::e2e;

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RuntimeTest, AThrowingSystemBehaviourOrRoutineIsLoggedAndTheGameGoesOn) {
  struct Case { const char* kind; const char* who; };
  const Case cases[] = {{"system", "OnUpdate of "}, {"behaviour", "Update of "}, {"routine", "a routine of "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    const RunResult run = RunSinkhole({"--headless", "--autoplay", "--stages", "1", "--seed", "1", "--store", dir / "s.db"},
                                      nullptr, {std::string("SINKHOLE_TEST_THROW=") + c.kind + "@100"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(StageLines(run.lines).size(), 1u) << "the stage is played to its end";
    const std::string fault = std::string("test fault: a ") + c.kind + " throws from frame 100";
    EXPECT_EQ(CountOf(run.errors, fault), 1) << run.errors;
    EXPECT_EQ(CountOf(run.errors, std::string("[error] ") + c.who), 1) << run.errors;
    EXPECT_EQ(CountOf(run.errors, "[error]"), 1) << "no other error line: " << run.errors;
  }
}

TEST(RuntimeTest, ALateResourceWorkerLeavesTheSeededTraceAsItWas) {
  TempDir dir;
  std::string traces[2];
  const char* delays[2] = {"0", "80"};
  for (int i = 0; i < 2; ++i) {
    const std::string trace = dir / ("t" + std::to_string(i) + ".jsonl");
    const RunResult run = RunSinkhole({"--headless", "--frames", "30", "--seed", "5", "--store",
                                       dir / ("s" + std::to_string(i) + ".db"), "--trace", trace},
                                      nullptr, {std::string("SINKHOLE_TEST_LOAD_DELAY_MS=") + delays[i]});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    traces[i] = ReadFile(trace);
  }
  ASSERT_FALSE(traces[0].empty());
  EXPECT_TRUE(traces[0] == traces[1]) << "the traces differ";
  EXPECT_NE(traces[0].find("\"onGameStarted\""), std::string::npos);
}

TEST(RuntimeTest, AStagePausedForTenSecondsEndsAtTheSameFrameAsOneNeverPaused) {
  TempDir dir;
  auto play = [&](const std::string& name, const std::vector<std::string>& env) {
    const std::string trace = dir / (name + ".jsonl");
    const RunResult run = RunSinkhole({"--headless", "--autoplay", "--stages", "1", "--seed", "1", "--store",
                                       dir / (name + ".db"), "--trace", trace},
                                      nullptr, env);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(StageLines(run.lines).size(), 1u) << name;
    return std::make_pair(ReadFile(trace), run);
  };
  const auto [never, plain] = play("never", {});
  ASSERT_FALSE(never.empty());
  // Minimised for 600 fixed frame times in the collect phase (the hole held by the bot) and in
  // the battle: the same trace, event for event, frame for frame.
  // The frame of the first raise of `event` in the never-paused trace.
  // (Through a reference: clang 14 cannot capture a structured binding.)
  auto frameOf = [&trace = never](const std::string& event) {
    const std::size_t at = trace.find("\"event\":\"" + event + "\"");
    if (at == std::string::npos) return -1L;
    const std::size_t line = trace.rfind("{\"frame\":", at);
    return std::stol(trace.substr(line + 9));
  };
  const long battle = frameOf("onStartEnding");
  const long end = std::max(frameOf("onGameCleared"), frameOf("onGameOvered"));
  ASSERT_GT(battle, 0);
  ASSERT_GT(end, battle + 2);
  int n = 0;
  for (const long frame : {battle / 2, (battle + end) / 2}) {
    const std::string when = "minimise:" + std::to_string(frame) + "@600";
    SCOPED_TRACE(when);
    const auto [paused, run] = play("paused" + std::to_string(++n), {"SINKHOLE_TEST_PAUSE=" + when});
    EXPECT_TRUE(paused == never) << "the traces differ";
    EXPECT_EQ(run.lines, plain.lines);
    EXPECT_EQ(CountOf(run.errors, "OnApplicationPause (paused)"), 1) << "the ad SDK hears the pause";
    EXPECT_EQ(CountOf(run.errors, "OnApplicationPause (resumed)"), 1);
  }
  // Sent to the background the same way: every touch is cancelled (a finger cannot stay down
  // across it), and the stage still plays to its end.
  const auto [background, run] = play("background", {"SINKHOLE_TEST_PAUSE=background:" + std::to_string(battle / 2) + "@600"});
  EXPECT_EQ(CountOf(run.errors, "OnApplicationPause (resumed)"), 1);
}

TEST(RuntimeTest, MalformedTestHooksAreRefused) {
  for (const char* env : {"SINKHOLE_TEST_THROW=nothing@5", "SINKHOLE_TEST_THROW=system@", "SINKHOLE_TEST_LOAD_DELAY_MS=-3",
                          "SINKHOLE_TEST_PAUSE=300@600", "SINKHOLE_TEST_PAUSE=sleep:1@1"}) {
    SCOPED_TRACE(env);
    const RunResult run = RunSinkhole({"--headless", "--frames", "1"}, nullptr, {env});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("SINKHOLE_TEST_"), std::string::npos) << run.errors;
  }
}

}  // namespace
