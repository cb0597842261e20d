// Running the built `sinkhole` executable from a test: its command line, its stdout line by line
// as it comes, and its exit code; plus the stage lines it prints.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace sinkhole::test::e2e {

struct RunResult {
  int exitCode = -1;
  std::vector<std::string> lines;  // stdout
  std::string errors;              // stderr
};

// Runs the game with `args` (each passed as one argument). `onLine` sees each stdout line when
// it is printed, while the game goes on.
// `env` holds variables to set, as "NAME=value".
RunResult RunSinkhole(const std::vector<std::string>& args,
                      const std::function<void(const std::string&)>& onLine = nullptr,
                      const std::vector<std::string>& env = {});
// The same with sinkhole-counted: the game with the counting allocator, whose --bench
// statistics also give the allocations per frame.
RunResult RunSinkholeCounted(const std::vector<std::string>& args);

// "stage 1 level 1 collected 23 result clear coins 100 stageLevel 1 ..." as name -> value; the
// result is "clear" or "over". Nullopt for another line.
struct StageLine {
  int stage = 0, level = 0, collected = 0, coins = 0;
  bool cleared = false;
  int stageLevel = 0, scaleLevel = 0, timerLevel = 0, pointLevel = 0;
  // The save record's stored form that the line implies.
  std::string SaveJson() const;
};
std::optional<StageLine> ParseStageLine(const std::string& line);
std::vector<StageLine> StageLines(const std::vector<std::string>& lines);

// The whole of a file, as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The save record a store holds, as stored; nothing when the store or the record cannot be read.
std::optional<std::string> StoredSave(const std::string& store);

using sinkhole::test::TempDir;

}  // namespace sinkhole::test::e2e
