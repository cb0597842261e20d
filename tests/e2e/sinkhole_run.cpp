// Running the executable with its output captured.
#include "tests/e2e/sinkhole_run.hpp"

#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "engine/storage/key_value_store.hpp"
#include "tests/support/run_process.hpp"

namespace sinkhole::test::e2e {

namespace {

// Both public runners end here and differ only in the executable they name, so output is captured
// and split in one way for either game.
RunResult Run(const char* executable, const std::vector<std::string>& args,
              const std::function<void(const std::string&)>& onLine, const std::vector<std::string>& env) {
  sinkhole::test::ProcessOptions options;
  options.setEnv = env;
  // The streams stay apart because callers parse stage lines from stdout and search stderr for
  // messages; merged, log text would land in `lines` and `errors` could not be checked alone.
  options.mergeStderr = false;
  options.onLine = onLine;
  sinkhole::test::ProcessResult run = sinkhole::test::RunProcess(executable, args, options);
  RunResult r;
  r.exitCode = run.exitCode;
  r.lines = sinkhole::test::SplitLines(run.output);
  r.errors = std::move(run.errors);
  return r;
}

}  // namespace

RunResult RunSinkhole(const std::vector<std::string>& args, const std::function<void(const std::string&)>& onLine,
                      const std::vector<std::string>& env) {
  return Run(SINKHOLE_EXE, args, onLine, env);
}

RunResult RunSinkholeCounted(const std::vector<std::string>& args) {
  return Run(SINKHOLE_COUNTED_EXE, args, nullptr, {});
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens the store with its own KeyValueStore, so a test can call it from `onLine` while the game
// still runs.
std::optional<std::string> StoredSave(const std::string& store) {
  engine::KeyValueStore kv;
  if (!kv.Open(store)) return std::nullopt;
  return kv.GetString("GameSave");
}

// Tests compare this text with the stored record by ==, so key order, the lack of spaces and the
// key "coin" (the line says "coins") all matter. Levels 2, 1, 0, 0 with 70 coins give
// {"stageLevel":2,"scaleLevel":1,"timerLevel":0,"pointLevel":0,"coin":70}.
std::string StageLine::SaveJson() const {
  return "{\"stageLevel\":" + std::to_string(stageLevel) + ",\"scaleLevel\":" + std::to_string(scaleLevel) +
         ",\"timerLevel\":" + std::to_string(timerLevel) + ",\"pointLevel\":" + std::to_string(pointLevel) +
         ",\"coin\":" + std::to_string(coins) + "}";
}

std::optional<StageLine> ParseStageLine(const std::string& line) {
  std::istringstream in(line);
  std::map<std::string, std::string> fields;
  // Reads the line as word pairs: "stage 1 level 1" gives stage -> 1 and level -> 1. A last word
  // without a partner is dropped, and a repeated name keeps its later value.
  for (std::string name, value; in >> name >> value;) fields[name] = value;
  const char* needed[] = {"stage", "level", "collected", "result", "coins", "stageLevel", "scaleLevel", "timerLevel", "pointLevel"};
  // Checked before the lookups below, since operator[] would add a missing name as an empty string
  // and std::stoi would throw on it.
  for (const char* n : needed)
    if (!fields.count(n)) return std::nullopt;
  // The map forgets the order of the words, so the start of the line is checked separately.
  if (line.rfind("stage ", 0) != 0) return std::nullopt;
  StageLine s;
  s.stage = std::stoi(fields["stage"]);
  s.level = std::stoi(fields["level"]);
  s.collected = std::stoi(fields["collected"]);
  s.coins = std::stoi(fields["coins"]);
  s.cleared = fields["result"] == "clear";
  if (!s.cleared && fields["result"] != "over") return std::nullopt;
  s.stageLevel = std::stoi(fields["stageLevel"]);
  s.scaleLevel = std::stoi(fields["scaleLevel"]);
  s.timerLevel = std::stoi(fields["timerLevel"]);
  s.pointLevel = std::stoi(fields["pointLevel"]);
  return s;
}

// Keeps the order of printing and drops other output, so the size of the result is the number of
// stages that ended.
std::vector<StageLine> StageLines(const std::vector<std::string>& lines) {
  std::vector<StageLine> out;
  for (const std::string& l : lines)
    if (auto s = ParseStageLine(l)) out.push_back(*s);
  return out;
}

}  // namespace sinkhole::test::e2e
