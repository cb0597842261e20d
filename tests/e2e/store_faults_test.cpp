// The game's store under real faults, through the built executable: a file-size limit that
// fails every save, a damaged store set aside, another program's database refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/sinkhole_run.hpp"
#include "tests/support/page_damage.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/run_process.hpp"

namespace {

using namespace sinkhole::test::e2e;

// The seed is fixed at 1; only the store and the number of stages differ between the tests here.
std::vector<std::string> Bot(const std::string& store, int stages) {
  return {"--headless", "--autoplay", "--stages", std::to_string(stages), "--seed", "1", "--store", store};
}

// A store holding `record` under "GameSave", as an earlier run left it.
void MakeStore(const std::string& path, const std::string& record) {
  engine::KeyValueStore kv;
  // A failed ASSERT returns from this helper only, not from the test that called it.
  ASSERT_TRUE(kv.Open(path)) << kv.lastError();
  ASSERT_TRUE(kv.SetString("GameSave", record));
}

// A store that cannot be opened and one without the record both read as "", which equals neither
// kRecord nor a stage line's SaveJson().
std::string Stored(const std::string& path) {
  engine::KeyValueStore kv;
  return kv.Open(path) ? kv.GetString("GameSave", "") : "";
}

// Written exactly as SaveJson() writes it. With stageLevel 2 a game that reads it would begin at
// level 3, which tells a kept record from a new one.
constexpr const char* kRecord = R"({"stageLevel":2,"scaleLevel":1,"timerLevel":0,"pointLevel":0,"coin":70})";

TEST(StoreFaultsTest, SavesPastTheFileSizeLimitFailAndTheGamePlaysOn) {
  TempDir dir;
  const std::string store = dir / "s.db";
  MakeStore(store, kRecord);
  // Writes past 8 KB fail: the store file is 12 KB, so every save's journal or page write does.
  std::vector<std::string> args = {"--fsize=8192", "--", SINKHOLE_EXE};
  // Everything after "--" is the command prlimit starts, so the game's own arguments must follow
  // its path.
  for (const std::string& a : Bot(store, 2)) args.push_back(a);
  sinkhole::test::ProcessOptions options;
  options.mergeStderr = false;
  // Goes to RunProcess directly because RunSinkhole fixes the executable, and here that has to be
  // prlimit with the game as its argument.
  const sinkhole::test::ProcessResult run = sinkhole::test::RunProcess("prlimit", args, options);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(StageLines(sinkhole::test::SplitLines(run.output)).size(), 2u);
  std::size_t failed = 0;
  // Each search starts one past the last match: a hit at 40 resumes at 41. The npos test comes
  // before ++at, so the loop ends without wrapping round to 0.
  for (std::size_t at = 0; (at = run.errors.find("cannot write \"GameSave\"", at)) != std::string::npos; ++at) ++failed;
  EXPECT_EQ(failed, 2u) << "each stage end tried again: " << run.errors;
  std::size_t told = 0;
  for (std::size_t at = 0; (at = run.errors.find("the save record was not stored", at)) != std::string::npos; ++at) ++told;
  EXPECT_EQ(told, 2u) << "the game hears of each failed save: " << run.errors;
  // The failed writes must leave the earlier record whole, not half replaced. This process reads
  // it back without the size limit, which applies only to the run above.
  EXPECT_EQ(Stored(store), kRecord);
}

TEST(StoreFaultsTest, ADamagedStoreIsKeptAsideAndTheGameStartsANewOne) {
  TempDir dir;
  const std::string store = dir / "s.db";
  MakeStore(store, kRecord);
  sinkhole::test::PageDamage(store, 2);
  // Taken after the damage and before the run: these are the bytes the game finds, and by the end
  // a new store stands at the same path.
  const std::string damaged = ReadFile(store);
  const RunResult run = RunSinkhole(Bot(store, 1));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<StageLine> stages = StageLines(run.lines);
  ASSERT_EQ(stages.size(), 1u);
  // Had the old record been read, its stageLevel 2 would have given level 3.
  EXPECT_EQ(stages[0].level, 1) << "a new record";
  EXPECT_EQ(Stored(store), stages[0].SaveJson()) << "and it is saved";

  std::vector<std::filesystem::path> aside;
  // Only the prefix of the new name is fixed here, so the directory is searched. The new "s.db"
  // lacks the prefix and is not counted.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("s.db.corrupt-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  // The file set aside must hold the damaged bytes unchanged, so nothing that might be recovered
  // from it is lost.
  EXPECT_EQ(ReadFile(aside[0].string()), damaged);
  EXPECT_NE(run.errors.find("is damaged"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(aside[0].string()), std::string::npos) << run.errors;
}

TEST(StoreFaultsTest, AnotherProgramsDatabaseIsRefusedAndLeftAlone) {
  TempDir dir;
  const std::string file = dir / "photos.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT); INSERT INTO photos VALUES (1, 'a.jpg');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // Read once the connection is closed, so the later comparison covers only what the game did to
  // the file.
  const std::string before = ReadFile(file);
  const RunResult run = RunSinkhole(Bot(file, 1));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find(file), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("another program"), std::string::npos) << run.errors;
  EXPECT_TRUE(StageLines(run.lines).empty());
  // Comparing all the bytes also catches a change that leaves the photos table intact, such as an
  // added table.
  EXPECT_EQ(ReadFile(file), before);
}

}  // namespace
