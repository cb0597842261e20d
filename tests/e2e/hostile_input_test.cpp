// The built executable against hostile inputs: a save nested far too deep or out of range starts
// the game with the text kept aside, and a data file nested far too deep stops the start with the
// file named and exit code 1, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/sinkhole_run.hpp"

namespace {

using namespace sinkhole::test::e2e;

// Arguments for one headless bot stage on a fixed seed. The caller's store path goes in unchanged,
// so Put and Get look into the same file the game uses.
std::vector<std::string> Bot(const std::string& store) {
  return {"--headless", "--autoplay", "--stages", "1", "--seed", "1", "--store", store};
}

// The store object is local, so it is gone before the caller starts the game on that file. A
// failed ASSERT here ends only this helper; the test itself runs on with the failure recorded.
void Put(const std::string& store, const std::string& text) {
  engine::KeyValueStore kv;
  ASSERT_TRUE(kv.Open(store)) << kv.lastError();
  ASSERT_TRUE(kv.SetString("GameSave", text));
}

// A store that won't open gives nullopt, which compares unequal to any expected text, so the
// caller's check fails.
std::optional<std::string> Get(const std::string& store, const std::string& key) {
  engine::KeyValueStore kv;
  if (!kv.Open(store)) return std::nullopt;
  return kv.GetString(key);
}

TEST(HostileInput, SavesTheGameCannotUseStartItAndAreKeptAside) {
  struct Case {
    std::string text;
    const char* warned;       // in the warning, besides the backup key
    const char* storedAfter;  // the record's members after one stage, as stored
  };
  // The first record is refused whole, so its levels start again from 0. The second parses, and
  // its values are brought into range: stageLevel 2147483647 is stored as 1000000.
  const Case cases[] = {
      {"{\"coin\":" + std::string(70'000, '[') + std::string(70'000, ']') + ",\"stageLevel\":5}", "nested deeper",
       "\"timerLevel\":0,\"pointLevel\":0"},
      {R"({"stageLevel":2147483647,"scaleLevel":3,"timerLevel":-9,"pointLevel":2147483647,"coin":-5})",
       "\"timerLevel\" is -9", "\"stageLevel\":1000000,\"scaleLevel\":"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    TempDir dir;
    const std::string store = dir / "s.db";
    Put(store, c.text);
    const RunResult run = RunSinkhole(Bot(store));
    ASSERT_EQ(run.exitCode, 0) << run.errors.substr(0, 2000);
    const std::vector<StageLine> stages = StageLines(run.lines);
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_GT(stages[0].collected, 0) << "a usable collect time and hole";
    EXPECT_EQ(Get(store, "GameSave.unreadable"), c.text);
    EXPECT_NE(run.errors.find("GameSave.unreadable"), std::string::npos) << run.errors.substr(0, 2000);
    EXPECT_NE(run.errors.find(c.warned), std::string::npos) << run.errors.substr(0, 2000);
    // The first record alone is over 140,000 characters, so quoting it would break this limit.
    EXPECT_LT(run.errors.size(), 4000u) << "no message quotes the whole record";
    const std::string after = Get(store, "GameSave").value_or("");
    EXPECT_NE(after.find(c.storedAfter), std::string::npos) << after;
  }
}

TEST(HostileInput, DeeplyNestedDataFileStopsTheStartWithItsName) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  // The whole data directory is copied so that the file overwritten next is the only difference
  // from the real data. SINKHOLE_SOURCE_DIR must be set.
  std::filesystem::copy(std::filesystem::path(std::getenv("SINKHOLE_SOURCE_DIR")) / "content/data", data,
                        std::filesystem::copy_options::recursive);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the game reads it.
  std::ofstream(data / "levels/level_02.json") << R"({"enemyTypes":["Mini"],"figures":[{"kind":)"
                                               << std::string(100'000, '[') << std::string(100'000, ']')
                                               << R"(,"x":0,"z":2}]})";
  const std::string store = dir / "s.db";
  std::vector<std::string> args = Bot(store);
  args.insert(args.end(), {"--data", data.string()});
  const RunResult run = RunSinkhole(args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("level_02.json"), std::string::npos) << run.errors.substr(0, 2000);
  EXPECT_NE(run.errors.find("nested deeper than 64 levels"), std::string::npos) << run.errors.substr(0, 2000);
  EXPECT_LT(run.errors.size(), 1000u);
  EXPECT_TRUE(StageLines(run.lines).empty());
}

}  // namespace
