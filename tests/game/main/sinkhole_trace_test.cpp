// The built `sinkhole` executable with --trace: the boot's events, in order, one JSON object per
// line; and a clear stop when the trace file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using sinkhole::test::ProcessResult;

// Runs the executable with stdout and stderr together in `output`.
ProcessResult RunSinkhole(const std::vector<std::string>& args) {
  return sinkhole::test::RunProcess(SINKHOLE_EXE, args);
}

TEST(SinkholeTraceTest, HeadlessRunTracesTheBootInOrder) {
  const sinkhole::test::TempDir dir;
  const std::filesystem::path trace = dir / "t.jsonl", store = dir / "store.db";
  const ProcessResult r =
      RunSinkhole({"--headless", "--frames", "240", "--seed", "5", "--store", store.string(), "--trace", trace.string()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(trace);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    lines.push_back(std::move(j));
  }
  ASSERT_GE(lines.size(), 4u);
  // The receiver and the hole, then the level's figures, then the start of the game.
  auto entityName = [](const nlohmann::json& l) { return l["args"][0]["name"].get<std::string>(); };
  EXPECT_EQ(lines[0]["event"], "onSpawnedEntity");
  EXPECT_EQ(entityName(lines[0]), "Receiver");
  EXPECT_EQ(lines[1]["event"], "onSpawnedEntity");
  EXPECT_EQ(entityName(lines[1]), "Hole");
  std::size_t i = 2;
  for (; i < lines.size() && lines[i]["event"] == "onSpawnedEntity"; ++i)
    EXPECT_EQ(entityName(lines[i]).rfind("Figure", 0), 0u) << lines[i].dump();
  EXPECT_GT(i, 2u) << "the level's entities";
  ASSERT_LT(i, lines.size());
  EXPECT_EQ(lines[i]["event"], "onGameStarted");
  // All in the game scene's boot frame, with an id of their own each.
  std::vector<int> ids;
  for (std::size_t k = 0; k <= i; ++k) {
    EXPECT_EQ(lines[k]["frame"], lines[0]["frame"]);
    if (k < i) ids.push_back(lines[k]["args"][0]["id"].get<int>());
  }
  for (std::size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(ids[k], static_cast<int>(k) + 1);
}

TEST(SinkholeTraceTest, AnUnwritableTraceStopsTheRun) {
  const sinkhole::test::TempDir dir;
  const std::filesystem::path store = dir / "store.db";
  const ProcessResult r = RunSinkhole({"--headless", "--frames", "3", "--store", store.string(), "--trace",
                                       (dir / "no_such_dir" / "t.jsonl").string()});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("cannot write the trace file"), std::string::npos) << r.output;
}

}  // namespace
