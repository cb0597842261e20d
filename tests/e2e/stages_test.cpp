// Whole stages played by the built executable's bot: stage lines, the save record after every
// stage end, a second run going on from the store, the event trace's orders, and a broken level
// file refused before the game starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/sinkhole_run.hpp"

namespace {

using namespace sinkhole::test::e2e;

std::vector<std::string> Bot(const std::string& store, int stages, int seed) {
  return {"--headless", "--autoplay", "--stages", std::to_string(stages), "--seed", std::to_string(seed), "--store", store};
}

// The save as stored once `expected` is there, or as last read when it is not within a few
// seconds: the game commits its save on the store's worker thread, just after the stage line.
std::optional<std::string> StoredSaveOnceWritten(const std::string& store, const std::string& expected) {
  std::optional<std::string> seen;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    seen = StoredSave(store);
    if (seen == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return seen;
}

TEST(StagesTest, FiveStagesSaveAtEveryEndAndASecondRunGoesOn) {
  TempDir dir;
  const std::string store = dir / "s.db";
  // The save as stored after each stage line appears (the game goes on meanwhile; the next
  // write is a whole stage away, so a record of the stage after cannot be mistaken for it).
  std::vector<std::optional<std::string>> stored;
  const RunResult first = RunSinkhole(Bot(store, 5, 1), [&](const std::string& line) {
    if (const std::optional<StageLine> s = ParseStageLine(line)) stored.push_back(StoredSaveOnceWritten(store, s->SaveJson()));
  });
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  const std::vector<StageLine> stages = StageLines(first.lines);
  ASSERT_EQ(stages.size(), 5u) << first.errors;
  ASSERT_EQ(stored.size(), 5u);
  int cleared = 0, stageLevel = 0;
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const StageLine& s = stages[i];
    EXPECT_EQ(s.stage, static_cast<int>(i) + 1);
    EXPECT_EQ(s.level, stageLevel + 1) << "levels are played in order from the saved stage level";
    EXPECT_EQ(s.stageLevel, stageLevel + (s.cleared ? 1 : 0));
    ASSERT_TRUE(stored[i].has_value()) << "stage " << s.stage;
    EXPECT_EQ(*stored[i], s.SaveJson()) << "stage " << s.stage;
    cleared += s.cleared ? 1 : 0;
    stageLevel = s.stageLevel;
  }
  EXPECT_GE(cleared, 1);

  // A second run starts from the stored record: the next level, the coins it had.
  const RunResult second = RunSinkhole(Bot(store, 1, 2));
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  const std::vector<StageLine> more = StageLines(second.lines);
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(more[0].stage, 1);
  EXPECT_EQ(more[0].level, stages.back().stageLevel + 1);
  EXPECT_LE(more[0].coins, stages.back().coins + (more[0].cleared ? 100 : 50));
  EXPECT_EQ(StoredSave(store).value_or(""), more[0].SaveJson());
}

// The trace's entity argument: its id.
int IdOf(const nlohmann::json& arg) { return arg.is_object() && arg.contains("id") ? arg["id"].get<int>() : -1; }
std::string NameOf(const nlohmann::json& arg) { return arg.is_object() && arg.contains("name") ? arg["name"].get<std::string>() : ""; }

TEST(StagesTest, TraceKeepsTheOrdersTheGameFixes) {
  TempDir dir;
  const std::string trace = dir / "trace.jsonl";
  std::vector<std::string> command = Bot(dir / "s.db", 3, 1);
  command.insert(command.end(), {"--trace", trace});
  const RunResult run = RunSinkhole(command);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(StageLines(run.lines).size(), 3u);

  std::vector<nlohmann::json> events;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
  // One stage per onGameStarted.
  std::vector<std::vector<nlohmann::json>> stages;
  for (const nlohmann::json& e : events) {
    if (e["event"] == "onGameStarted") stages.emplace_back();
    if (!stages.empty()) stages.back().push_back(e);
  }
  ASSERT_EQ(stages.size(), 3u);
  for (std::size_t s = 0; s < stages.size(); ++s) {
    SCOPED_TRACE("stage " + std::to_string(s + 1));
    const std::vector<nlohmann::json>& ev = stages[s];
    int received = 0, startEndings = 0, ends = 0, transfersAfterStart = 0, transfers = 0;
    int enemiesSpawned = 0, enemiesRemoved = 0;
    std::size_t endAt = 0;
    for (std::size_t i = 0; i < ev.size(); ++i) {
      const std::string name = ev[i]["event"];
      const nlohmann::json& args = ev[i]["args"];
      if (name == "onFallItemReceived") {
        ++received;
        ASSERT_GT(i, 0u);
        EXPECT_EQ(ev[i - 1]["event"], "onRemovedEntity") << "frame " << ev[i]["frame"];
        EXPECT_EQ(IdOf(ev[i - 1]["args"][0]), IdOf(args[0]));
      } else if (name == "onTransferPhase") {
        ++transfers;
        transfersAfterStart += startEndings;
      } else if (name == "onStartEnding") {
        ++startEndings;
      } else if (name == "onGameCleared" || name == "onGameOvered") {
        if (ends++ == 0) endAt = i;
      } else if (name == "onSpawnedEntity" && NameOf(args[0]).rfind("Enemy", 0) == 0) {
        ++enemiesSpawned;
      } else if (name == "onRemovedEntity" && NameOf(args[0]).rfind("Enemy", 0) == 0 && ends == 0) {
        ++enemiesRemoved;
      }
    }
    EXPECT_GT(received, 0);
    EXPECT_EQ(startEndings, 1) << "one transfer to the attack phase";
    EXPECT_GE(transfers, 1);
    EXPECT_EQ(transfersAfterStart, 0);
    ASSERT_EQ(ends, 1) << "one stage end";
    if (ev[endAt]["event"] == "onGameCleared") {
      // Cleared: the end comes right after the death that took the last enemy.
      EXPECT_EQ(ev[endAt - 1]["event"], "onCharacterIsDeath");
      EXPECT_EQ(enemiesRemoved, enemiesSpawned);
    }
  }
}

// The frame statistics, from the game with the counting allocator (the same game, which also
// prints the allocations per frame).
TEST(StagesTest, BenchPrintsEachPhasesFrameTimesAndAllocations) {
  TempDir dir;
  std::vector<std::string> args = Bot(dir / "s.db", 1, 1);
  args.push_back("--bench");
  const RunResult run = RunSinkholeCounted(args);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // "<part> median p99 max" after `at` in `line`.
  auto values = [](const std::string& line, const std::string& part) {
    std::array<double, 3> v{-1, -1, -1};
    const std::size_t at = line.find(" " + part + " ");
    if (at != std::string::npos) std::istringstream(line.substr(at + part.size() + 2)) >> v[0] >> v[1] >> v[2];
    return v;
  };
  std::map<std::string, int> frames, allocFrames;
  std::vector<double> slowest;  // the slowest frames' times, as listed
  for (const std::string& line : run.lines) {
    std::istringstream in(line);
    std::string word, phase;
    int n = 0;
    if (line.starts_with("slowest frame ")) {
      std::string kind;
      double ms = -1;
      std::istringstream(line.substr(14)) >> n >> phase >> kind >> ms;
      EXPECT_GT(n, 0) << line;
      EXPECT_TRUE(phase == "boot" || phase == "upgrade" || phase == "collect" || phase == "attack") << line;
      slowest.push_back(ms);
      continue;
    }
    if (!(in >> word >> phase) || (word != "bench" && word != "allocs")) continue;
    in >> word >> n;
    if (line.starts_with("allocs ")) {
      allocFrames[phase] = n;
      for (const char* who : {" own ", " libraries "}) {
        const std::size_t at = line.find(who);
        ASSERT_NE(at, std::string::npos) << line;
        double median = -1, max = -1;
        std::istringstream(line.substr(at + std::string(who).size())) >> median >> max;
        EXPECT_GE(median, 0.0) << line;
        EXPECT_LE(median, max) << line;
      }
      continue;
    }
    frames[phase] = n;
    // systems, physics, rebuild, together and the whole frame: median <= p99 <= max each.
    for (const char* part : {"systems", "physics", "rebuild", "together", "frame"}) {
      const std::array<double, 3> v = values(line, part);
      EXPECT_GE(v[0], 0.0) << part << ": " << line;
      EXPECT_LE(v[0], v[1]) << part << ": " << line;
      EXPECT_LE(v[1], v[2]) << part << ": " << line;
    }
    // The whole frame holds the other three in every frame, so in every figure.
    const std::array<double, 3> together = values(line, "together"), frame = values(line, "frame");
    for (int i = 0; i < 3; ++i) EXPECT_GE(frame[i], together[i]) << line;
  }
  EXPECT_GT(frames["upgrade"], 0);
  EXPECT_GT(frames["collect"], 60) << "a collect phase lasts seconds";
  EXPECT_GT(frames["attack"], 60);
  for (const char* phase : {"upgrade", "collect", "attack"}) EXPECT_EQ(allocFrames[phase], frames[phase]) << phase;
  ASSERT_EQ(slowest.size(), 3u);
  EXPECT_TRUE(std::is_sorted(slowest.rbegin(), slowest.rend())) << "slowest first";
  EXPECT_GT(slowest.back(), 0.0);
  EXPECT_GT(allocFrames["steered"], 0) << "the bot steers the hole";
  EXPECT_LE(allocFrames["steered"], frames["collect"]);
  EXPECT_LE(allocFrames["steered-first-size"], allocFrames["steered"]);
}

TEST(StagesTest, BrokenLevelFileStopsTheGameBeforeItStarts) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::filesystem::copy(std::filesystem::path(std::getenv("SINKHOLE_SOURCE_DIR")) / "content/data", data,
                        std::filesystem::copy_options::recursive);
  std::ofstream(data / "levels/level_03.json")
      << R"({"enemyTypes": ["Mini"], "figures": [{"kind": "Mini", "x": 1.0, "z": 2.0}, {"kind": "Mini", "z": 3.0}]})";
  const std::string store = dir / "s.db";
  std::vector<std::string> args = Bot(store, 1, 1);
  args.insert(args.end(), {"--data", data.string()});
  const RunResult run = RunSinkhole(args);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find("level_03.json"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("figures[1]"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("\"x\""), std::string::npos) << run.errors;
  EXPECT_TRUE(StageLines(run.lines).empty());
  EXPECT_FALSE(StoredSave(store).has_value()) << "nothing was played or saved";
}

}  // namespace
