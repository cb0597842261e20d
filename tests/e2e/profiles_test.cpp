// The bot's profiles, played by the built executable: the casual player collects less and more
// slowly than the expert on the same seeds, the idle one never steers, each stage end's --stats
// line agrees with its stage line, and every profile plays only through its input.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tests/e2e/sinkhole_run.hpp"

namespace {

using namespace sinkhole::test::e2e;

struct Played {
  int stages = 0, cleared = 0, collected = 0;
  double collectSeconds = 0;
};

Played Play(const std::string& profile, int seed) {
  TempDir dir;
  const RunResult r = RunSinkhole({"--headless", "--autoplay=" + profile, "--stages", "3", "--seed",
                                   std::to_string(seed), "--store", dir / "s.db", "--stats", dir / "stats.jsonl"});
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  const std::vector<StageLine> lines = StageLines(r.lines);
  std::ifstream stats(dir / "stats.jsonl");
  Played p;
  for (std::string text; std::getline(stats, text);) {
    const nlohmann::json j = nlohmann::json::parse(text);
    const std::size_t i = static_cast<std::size_t>(p.stages++);
    if (i >= lines.size()) break;
    EXPECT_EQ(j["stage"].get<int>(), lines[i].stage);
    EXPECT_EQ(j["level"].get<int>(), lines[i].level);
    EXPECT_EQ(j["collected"].get<int>(), lines[i].collected);
    EXPECT_EQ(j["result"].get<std::string>(), lines[i].cleared ? "clear" : "over");
    EXPECT_EQ(j["coins"].get<int>(), lines[i].coins);
    EXPECT_GE(j["figures"].get<int>(), lines[i].collected);
    EXPECT_GT(j["collectSeconds"].get<double>(), 1.0);
    p.cleared += lines[i].cleared ? 1 : 0;
    p.collected += lines[i].collected;
    p.collectSeconds += j["collectSeconds"].get<double>();
  }
  EXPECT_EQ(p.stages, static_cast<int>(lines.size()));
  return p;
}

TEST(ProfilesTest, CasualCollectsLessAndSlowerThanExpertAndIdleNothing) {
  Played expert, casual;
  for (int seed : {1, 2}) {
    const Played e = Play("expert", seed), c = Play("casual", seed);
    expert.cleared += e.cleared;
    expert.collected += e.collected;
    expert.collectSeconds += e.collectSeconds;
    casual.cleared += c.cleared;
    casual.collected += c.collected;
    casual.collectSeconds += c.collectSeconds;
  }
  EXPECT_LT(casual.collected, expert.collected);
  EXPECT_LT(casual.collected / casual.collectSeconds, expert.collected / expert.collectSeconds)
      << "figures per second of collecting";
  EXPECT_LE(casual.cleared, expert.cleared);

  // The idle player only taps buttons: the hole never moves, nothing is collected, every stage lost.
  const Played idle = Play("idle", 1);
  EXPECT_EQ(idle.stages, 3);
  EXPECT_EQ(idle.collected, 0);
  EXPECT_EQ(idle.cleared, 0);
}

// Every profile acts only through the input it pushes: the recording of that input, replayed
// with no bot at all, plays the same stage event for event.
TEST(ProfilesTest, EveryProfilePlaysOnlyThroughItsInput) {
  for (const char* profile : {"expert", "casual", "idle"}) {
    SCOPED_TRACE(profile);
    TempDir dir;
    const RunResult played = RunSinkhole({"--headless", std::string("--autoplay=") + profile, "--stages", "1", "--seed",
                                          "4", "--store", dir / "p.db", "--trace", dir / "p.jsonl", "--record",
                                          dir / "p.rec"});
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const RunResult replayed =
        RunSinkhole({"--headless", "--replay", dir / "p.rec", "--store", dir / "r.db", "--trace", dir / "r.jsonl"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.errors;
    EXPECT_EQ(replayed.lines, played.lines);
    const std::string trace = ReadFile(dir / "p.jsonl");
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(ReadFile(dir / "r.jsonl") == trace) << "the replay without the bot played differently";
  }
}

TEST(ProfilesTest, AnUnknownProfileIsABadOption) {
  const RunResult r = RunSinkhole({"--headless", "--autoplay=pro", "--stages", "1"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.errors.find("--autoplay takes expert, casual or idle, not 'pro'"), std::string::npos) << r.errors;
}

}  // namespace
