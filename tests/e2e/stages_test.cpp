// Whole stages played by the built executable's bot: stage lines, the save record after every
// stage end, a second run going on from the store, the event trace's orders, and a broken level
// file refused before the game starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/sinkhole_run.hpp"

namespace e2e {
namespace {

std::optional<std::string> StoredSave(const std::string& store) {
  engine::KeyValueStore kv;
  if (!kv.Open(store)) return std::nullopt;
  return kv.GetString("GameSave");
}

std::vector<std::string> Bot(const std::string& store, int stages, int seed) {
  return {"--headless", "--autoplay", "--stages", std::to_string(stages), "--seed", std::to_string(seed), "--store", store};
}

TEST(StagesTest, FiveStagesSaveAtEveryEndAndASecondRunGoesOn) {
  TempDir dir;
  const std::string store = dir / "s.db";
  // The save as stored the moment each stage line appears (the game goes on meanwhile; the
  // next write is a whole stage away).
  std::vector<std::optional<std::string>> stored;
  const RunResult first = RunSinkhole(Bot(store, 5, 1), [&](const std::string& line) {
    if (ParseStageLine(line)) stored.push_back(StoredSave(store));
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
  std::vector<std::string> args = Bot(dir / "s.db", 3, 1);
  args.insert(args.end(), {"--trace", trace});
  const RunResult run = RunSinkhole(args);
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

TEST(StagesTest, BenchPrintsEachPhasesFrameTimes) {
  TempDir dir;
  std::vector<std::string> args = Bot(dir / "s.db", 1, 1);
  args.push_back("--bench");
  const RunResult run = RunSinkhole(args);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::map<std::string, int> frames;
  for (const std::string& line : run.lines) {
    std::istringstream in(line);
    std::string word, phase;
    int n = 0;
    if (!(in >> word >> phase) || word != "bench") continue;
    in >> word >> n;
    frames[phase] = n;
    // systems, physics, rebuild and together: median <= p99 <= max each.
    for (const char* part : {"systems", "physics", "rebuild", "together"}) {
      const std::size_t at = line.find(std::string(" ") + part + " ");
      ASSERT_NE(at, std::string::npos) << line;
      std::istringstream values(line.substr(at + std::string(part).size() + 2));
      double median = -1, p99 = -1, max = -1;
      values >> median >> p99 >> max;
      EXPECT_GE(median, 0.0) << line;
      EXPECT_LE(median, p99) << line;
      EXPECT_LE(p99, max) << line;
    }
  }
  EXPECT_GT(frames["upgrade"], 0);
  EXPECT_GT(frames["collect"], 60) << "a collect phase lasts seconds";
  EXPECT_GT(frames["attack"], 60);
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
}  // namespace e2e
