// KeyValueStore: reads and writes, opening errors, other programs' databases, a damaged store set
// aside, reads that fail told from missing keys, a failed write and the next one, a write past
// the file-size limit, a writer killed mid-stream, and the default path.
#include "engine/storage/key_value_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/storage/json_record.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/page_damage.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::KeyValueStore;
using engine::log::Level;
using sinkhole::test::LogLines;
using sinkhole::test::PageDamage;
using sinkhole::test::TempDir;
using ReadStatus = engine::KeyValueStore::ReadStatus;

// Binary mode keeps the bytes exact for before-and-after comparisons. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(KeyValueStore, RoundTripOverwriteDeleteAndReopen) {
  TempDir dir;
  // Pasted into SQL text, this key would end the literal and drop the table; it has to be stored
  // as plain data.
  const std::string awkwardKey = "x'); DROP TABLE kv; --";
  // The length is given because the constructor without one would stop at the zero byte and keep
  // only "a".
  const std::string binaryValue("a\0b\"c'\n\xff", 8);
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(dir / "store.db")) << store.lastError();
    EXPECT_FALSE(store.Has("GameSave"));
    EXPECT_EQ(store.GetString("GameSave"), std::nullopt);
    // The fallback is used only for a missing key, and it is not stored: the first read after a
    // write must see the written value.
    EXPECT_EQ(store.GetString("GameSave", "fallback"), "fallback");

    EXPECT_TRUE(store.SetString("GameSave", "first"));
    EXPECT_TRUE(store.SetString("GameSave", "second"));
    EXPECT_TRUE(store.SetString(awkwardKey, binaryValue));
    EXPECT_TRUE(store.SetString("gone", "soon"));
    EXPECT_TRUE(store.DeleteKey("gone"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store.DeleteKey("never-there"));
    EXPECT_TRUE(store.SetString("empty", ""));

    EXPECT_TRUE(store.Has("GameSave"));
    EXPECT_EQ(store.GetString("GameSave"), "second");
    EXPECT_FALSE(store.Has("gone"));
  }
  // The first store was closed at the end of its scope, so these values can come only from the
  // file.
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "store.db"));
  EXPECT_EQ(reopened.GetString("GameSave"), "second");
  EXPECT_EQ(reopened.GetString(awkwardKey), binaryValue);
  // An empty value is a stored value, distinct from a missing key, which reads as nullopt.
  EXPECT_EQ(reopened.GetString("empty"), "");
  EXPECT_FALSE(reopened.Has("gone"));
}

TEST(KeyValueStore, OpenCreatesMissingFolders) {
  TempDir dir;
  // Neither "a" nor "b" exists yet, so two levels of folders have to be made.
  const auto path = dir.path() / "a" / "b" / "store.db";
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path)) << store.lastError();
  EXPECT_TRUE(store.SetString("k", "v"));
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(KeyValueStore, OpenFailsClearlyAndLeavesForeignFilesAlone) {
  TempDir dir;
  std::ofstream(dir / "plain-file") << "not a folder";
  std::filesystem::create_directory(dir / "a-folder");
  const std::string foreign(4096, 'z');
  std::ofstream(dir / "notes.txt") << foreign;

  // Four ways to fail: a parent that is a plain file, a path that is itself a folder, a file whose
  // content is not a database, and no path at all.
  const std::filesystem::path cases[] = {dir.path() / "plain-file" / "store.db", dir / "a-folder",
                                         dir / "notes.txt", ""};
  for (const auto& path : cases) {
    SCOPED_TRACE(path.string());
    LogLines log;
    KeyValueStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_FALSE(store.isOpen());
    // The message must name the file concerned; with an empty path there is no name, so it has to
    // say that instead.
    EXPECT_NE(store.lastError().find(path.empty() ? "without a path" : path.filename().string()),
              std::string::npos)
        << store.lastError();
    EXPECT_EQ(log.Count(Level::Error), 1);
    // A store that could not open refuses writes and holds nothing, without crashing.
    EXPECT_FALSE(store.SetString("k", "v"));
    bool heard = false;
    EXPECT_FALSE(store.Queue("k", "v", [&](bool) { heard = true; }));
    EXPECT_FALSE(store.Has("k"));
    // Nothing was accepted into the queue, so there is nothing that could have failed to be
    // written.
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(heard) << "a write refused at once has no outcome to hear later";
  }
  // The foreign file must keep its bytes, even after the refused writes above.
  EXPECT_EQ(ReadAll(dir / "notes.txt"), foreign);
}

// Runs `sql` on the SQLite file at `path` with a connection of its own, as another program would.
void RunSql(const std::filesystem::path& path, const char* sql) {
  // The ASSERT macros return from the function on failure, which is why this helper returns void.
  // On success err stays null, and sqlite3_free accepts null.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

TEST(KeyValueStore, OtherProgramsDatabasesAreRefusedByNameAndLeftAsTheyAre) {
  struct Case {
    const char* name;
    const char* sql;
    const char* why;  // empty: opens as a store
  };
  // The refusals cover unrelated tables, a lone view, and a table with the name kv but other
  // columns. The last row has a valid database header but no tables, so there is nothing of
  // another program's to protect and the store may use it.
  const Case cases[] = {
      {"notes.sqlite", "CREATE TABLE notes (id INTEGER, body TEXT); INSERT INTO notes VALUES (1, 'keep me');"
                       "CREATE TABLE tags (name TEXT);", "another program (notes, tags)"},
      {"only-a-view.sqlite", "CREATE VIEW answer AS SELECT 42;", "another program (answer)"},
      {"kv-of-its-own.sqlite", "CREATE TABLE kv (k TEXT, v BLOB); INSERT INTO kv VALUES ('a', x'00');",
       "no key and value columns"},
      {"empty.sqlite", "PRAGMA user_version = 7;", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / c.name;
    RunSql(path, c.sql);
    // Taken after RunSql has closed its connection, so later differences can come only from the
    // store.
    const std::string before = ReadAll(path);
    LogLines log;
    KeyValueStore store;
    if (!*c.why) {
      EXPECT_TRUE(store.Open(path)) << store.lastError();
      EXPECT_TRUE(store.SetString("GameSave", "{}"));
      continue;
    }
    EXPECT_FALSE(store.Open(path));
    EXPECT_NE(store.lastError().find(path.string()), std::string::npos) << store.lastError();
    EXPECT_NE(store.lastError().find(c.why), std::string::npos) << store.lastError();
    EXPECT_EQ(log.Count(Level::Error), 1);
    EXPECT_FALSE(store.SetString("GameSave", "{}"));
    // Closing comes before the comparison so that anything written on close would show as well.
    store.Close();
    EXPECT_EQ(ReadAll(path), before) << "not a byte written";
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
  }
}

TEST(KeyValueStore, ADamagedStoreIsKeptAsideAndANewOneStarted) {
  TempDir dir;
  const auto path = dir / "store.db";
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    ASSERT_TRUE(store.SetString("GameSave", "old progress"));
  }
  // The temporary is gone at the end of this statement, yet the damage has to stay in the file:
  // undoing it takes an explicit Restore(), as a later test does.
  PageDamage(path, 2);  // the kv table's page
  const std::string damaged = ReadAll(path);

  LogLines log;
  KeyValueStore store;
  // Open succeeds in spite of the damage, because a new store takes over the path.
  ASSERT_TRUE(store.Open(path)) << store.lastError();
  const std::filesystem::path aside = store.setAsidePath();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(aside.parent_path(), path.parent_path());
  EXPECT_EQ(aside.filename().string().rfind("store.db.corrupt-", 0), 0u) << aside;
  EXPECT_EQ(ReadAll(aside), damaged) << "the damaged file is kept as it was";
  // An assertion, not an expectation, because the next line indexes the first log entry.
  ASSERT_EQ(log.Count(Level::Warning), 1);
  EXPECT_NE(log.lines[0].text.find(aside.string()), std::string::npos) << log.lines[0].text;
  EXPECT_EQ(log.Count(Level::Error), 0);

  // The new store works, and a second damaged store gets a name of its own.
  EXPECT_EQ(store.Read("GameSave").status, ReadStatus::Missing);
  EXPECT_TRUE(store.SetString("GameSave", "new progress"));
  store.Close();
  // The same path is damaged a second time; the new name must differ, or the first kept file would
  // be overwritten.
  PageDamage(path, 2);
  ASSERT_TRUE(store.Open(path));
  EXPECT_NE(store.setAsidePath(), aside);
  EXPECT_TRUE(std::filesystem::exists(aside));
  EXPECT_TRUE(std::filesystem::exists(store.setAsidePath()));
  store.Close();
  ASSERT_TRUE(store.Open(path));
  // The path tells about the latest Open only, so reopening a sound store clears what the previous
  // Open had set.
  EXPECT_TRUE(store.setAsidePath().empty()) << "a sound store stays where it is";
}

TEST(KeyValueStore, ReadsTellAMissingKeyFromAFailedRead) {
  TempDir dir;
  const auto path = dir / "store.db";
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  ASSERT_TRUE(store.SetString("GameSave", "progress"));
  ASSERT_TRUE(store.SetString("empty", ""));
  EXPECT_EQ(store.Read("GameSave").status, ReadStatus::Found);
  EXPECT_EQ(store.Read("GameSave").value, "progress");
  EXPECT_EQ(store.Read("empty").status, ReadStatus::Found);
  EXPECT_EQ(store.Read("absent").status, ReadStatus::Missing);

  // Real faults under the open store: another writer holding the file, a page damaged on disk.
  struct Fault {
    const char* name;
    // Injecting a fault returns the function that undoes it, so the loop below can treat both
    // faults alike.
    std::function<std::function<void()>()> inject;  // returns the repair
    const char* why;
  };
  const Fault faults[] = {
      {"locked by another writer",
       [&] {
         // The connection pointer lives on the heap because the lock must outlast this lambda; the
         // repair function closes the connection and frees the pointer.
         auto* other = new sqlite3*(nullptr);
         EXPECT_EQ(sqlite3_open(path.c_str(), other), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(*other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         return std::function<void()>([other] {
           sqlite3_exec(*other, "ROLLBACK", nullptr, nullptr, nullptr);
           sqlite3_close(*other);
           delete other;
         });
       },
       "locked"},
      {"page damaged", [&] {
         // std::function needs a callable that can be copied, so the damage is held by a
         // shared_ptr and all copies restore the same object.
         auto damage = std::make_shared<PageDamage>(path, 3);  // the key index: every lookup reads it
         return std::function<void()>([damage] { damage->Restore(); });
       },
       "malformed"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    auto repair = f.inject();
    LogLines log;
    // The absent key must fail too: while the lookup cannot be completed, the store cannot know
    // that the key is missing.
    for (const char* key : {"GameSave", "absent"}) {
      const KeyValueStore::ReadResult r = store.Read(key);
      EXPECT_EQ(r.status, ReadStatus::Failed) << key;
      EXPECT_TRUE(r.value.empty());
    }
    EXPECT_NE(store.lastError().find(f.why), std::string::npos) << store.lastError();
    // One error for each of the two failed reads.
    EXPECT_EQ(log.Count(Level::Error), 2);
    repair();
    // The same open store has to recover once the fault is gone, without being reopened.
    EXPECT_EQ(store.Read("GameSave").value, "progress") << "the record was there all along";
    EXPECT_EQ(store.Read("absent").status, ReadStatus::Missing);
  }
  store.Close();
  LogLines log;
  EXPECT_EQ(store.Read("GameSave").status, ReadStatus::Failed) << "a closed store knows nothing";
}

// Caps the size of files this process may write, as a full disk does, until destroyed.
class FileSizeCap {
 public:
  // The limit and the signal disposition belong to the whole process, so the cap also binds the
  // store's worker thread.
  explicit FileSizeCap(rlim_t bytes) {
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // a write past the cap fails with EFBIG
    getrlimit(RLIMIT_FSIZE, &previous_);
    // Only the soft limit is changed. The hard limit is kept, because an unprivileged process that
    // lowered it could not raise it again.
    rlimit cap = previous_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    // The limit is lifted before the handler is put back; in the other order, a write in between
    // could still exceed the cap and raise the signal with its old effect.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

TEST(KeyValueStore, FailedWriteIsReportedAndTheNextOneSucceeds) {
  TempDir dir;
  KeyValueStore store;
  ASSERT_TRUE(store.Open(dir / "store.db"));
  ASSERT_TRUE(store.SetString("GameSave", "kept"));
  // 256 KiB cannot fit into the small file made so far, so storing it means growing the file.
  const std::string big(256 * 1024, 'x');
  const auto size = std::filesystem::file_size(dir / "store.db");

  LogLines log;
  {
    // With the cap at the present size, existing pages can still be rewritten, but the file cannot
    // grow.
    FileSizeCap full(size);
    EXPECT_FALSE(store.SetString("GameSave", big));
    EXPECT_FALSE(store.SetString("other", big));  // still failing, still no crash
  }
  EXPECT_EQ(log.Count(Level::Error), 2);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].text.find("GameSave"), std::string::npos) << log.lines[0].text;
  EXPECT_FALSE(store.lastError().empty());
  // The failed overwrite must be undone as a whole, leaving the earlier value readable.
  EXPECT_EQ(store.GetString("GameSave"), "kept");

  EXPECT_TRUE(store.SetString("GameSave", big)) << store.lastError();
  // A successful write clears the error left by the failures before it.
  EXPECT_TRUE(store.lastError().empty());
  EXPECT_EQ(store.GetString("GameSave"), big);
  // A second store opened beside the first shows what really reached the file, not what the first
  // one remembers.
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "store.db"));
  EXPECT_EQ(reopened.GetString("GameSave"), big);
  EXPECT_FALSE(reopened.Has("other"));
}

TEST(KeyValueStore, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  TempDir dir;
  const auto path = dir / "store.db";
  // The test runs in a child because SIGXFSZ ends a process by default: if the store lets it
  // through, only the child dies and the parent can report it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);  // as a freshly started game has it
    KeyValueStore store;
    // The child reports by exit code: 2 for setup, 3 for a write that should have failed, 4 for
    // one that should have worked. It leaves through _exit, which skips the exit handlers
    // inherited from the test program.
    if (!store.Open(path) || !store.SetString("GameSave", "kept")) _exit(2);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit cap = previous;
    cap.rlim_cur = std::filesystem::file_size(path);
    setrlimit(RLIMIT_FSIZE, &cap);
    const std::string big(256 * 1024, 'x');
    if (store.SetString("GameSave", big)) _exit(3);  // past the limit: must fail
    // The limit is lifted within the same process and on the same open store, so the write below
    // also shows that the failure left the store usable.
    setrlimit(RLIMIT_FSIZE, &previous);
    if (!store.SetString("GameSave", big) || store.GetString("GameSave") != big) _exit(4);  // and the next one works
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Checked first because the exit code means something only if the child ended normally.
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The record a killed writer streams: a counter and a payload spanning several pages, both
// derived from the counter so that a half-written value shows.
std::string Record(int n) {
  engine::json::Object j;
  j["n"] = n;
  // The letter follows the counter: n = 0 pads with a, n = 25 with z, and n = 26 with a again.
  j["pad"] = std::string(12000, static_cast<char>('a' + n % 26));
  return engine::json::Dump(j);
}

// Holds the store's file with an exclusive transaction of another connection, as another
// writer would, until released: the store's writes wait (up to its busy timeout, 1 s) behind it.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::filesystem::path& path) {
    // These are expectations because the ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~ExclusiveLock() { Release(); }
  void Release() {
    // Release may be called early and again by the destructor; the null pointer makes the second
    // call do nothing.
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Queued and immediate writes mixed: every write lands in call order (the last one of a key
// wins), reads see queued writes before the worker has written them, and closing writes
// everything queued (the reopened store holds it).
TEST(KeyValueStore, QueuedWritesLandInCallOrderAndReadsSeeThemAtOnce) {
  enum Op { Queue, QueueDelete, Set, Delete };
  struct Step {
    Op op;
    const char* key;
    const char* value;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // A null value stands for a missing key, which keeps it apart from the empty string that one
    // case stores under "c".
    std::vector<std::pair<const char*, const char*>> expected;  // key, value (null: missing)
  };
  // In the third case "a" is queued twice and then set at once. If the immediate write overtook
  // the queue, the worker would later put "queued again" over "now". The fourth case is the
  // reverse: the queued "later" must replace the immediate "now".
  const Case cases[] = {
      {"same key queued again and again",
       {{Queue, "a", "1"}, {Queue, "a", "2"}, {Queue, "b", "1"}, {Queue, "a", "3"}},
       {{"a", "3"}, {"b", "1"}}},
      {"a queued delete, then a write again",
       {{Set, "a", "stored"}, {Queue, "b", "x"}, {QueueDelete, "a", nullptr}, {Queue, "c", ""}, {QueueDelete, "b", nullptr},
        {Queue, "b", "back"}},
       {{"a", nullptr}, {"b", "back"}, {"c", ""}}},
      {"an immediate write after queued ones wins",
       {{Queue, "a", "queued"}, {Queue, "a", "queued again"}, {Set, "a", "now"}, {Queue, "b", "queued"}, {Delete, "b", nullptr}},
       {{"a", "now"}, {"b", nullptr}}},
      {"a queued write after an immediate one wins",
       {{Set, "a", "now"}, {Queue, "a", "later"}, {Delete, "b", nullptr}, {Queue, "b", "later"}},
       {{"a", "later"}, {"b", "later"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "store.db";
    // The counters are declared outside the store's scope because callbacks can still run while
    // the store is being destroyed, and they write to these by reference.
    int heard = 0, written = 0;
    {
      KeyValueStore store;
      ASSERT_TRUE(store.Open(path)) << store.lastError();
      for (const Step& s : c.steps) {
        const auto done = [&](bool ok) {
          ++heard;
          written += ok;
        };
        switch (s.op) {
          case Queue: EXPECT_TRUE(store.Queue(s.key, s.value, done)); break;
          case QueueDelete: EXPECT_TRUE(store.QueueDelete(s.key, done)); break;
          case Set: EXPECT_TRUE(store.SetString(s.key, s.value)); break;
          case Delete: EXPECT_TRUE(store.DeleteKey(s.key)); break;
        }
      }
      // These reads do not wait for the worker, so they must give the final values whether or not
      // the queue has been written yet.
      for (const auto& [key, value] : c.expected)
        EXPECT_EQ(store.GetString(key), value ? std::optional<std::string>(value) : std::nullopt) << key;
    }  // closing writes what is still queued
    int queued = 0;
    // The first case queues four writes, three of them for "a", so four callbacks are expected
    // even if only the last value of "a" reaches the file.
    for (const Step& s : c.steps) queued += s.op == Queue || s.op == QueueDelete;
    EXPECT_EQ(heard, queued) << "every queued write is heard of, a replaced one included";
    EXPECT_EQ(written, queued);
    KeyValueStore reopened;
    ASSERT_TRUE(reopened.Open(path));
    for (const auto& [key, value] : c.expected)
      EXPECT_EQ(reopened.GetString(key), value ? std::optional<std::string>(value) : std::nullopt) << key;
  }
}

TEST(KeyValueStore, QueuedWritesAreReadWhileTheWorkerWaitsForTheFile) {
  TempDir dir;
  const auto path = dir / "store.db";
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  ASSERT_TRUE(store.SetString("GameSave", "old"));
  ASSERT_TRUE(store.SetString("gone", "soon"));
  // Declared after the store and so destroyed before it: if an assertion returns early, the lock
  // is gone by the time the store closes and writes its queue.
  ExclusiveLock other(path);
  // The worker is held up by the other writer: these reads can only come from the queue (one
  // that went to the file would fail, locked).
  ASSERT_TRUE(store.Queue("GameSave", "first"));
  ASSERT_TRUE(store.Queue("GameSave", "second"));
  ASSERT_TRUE(store.QueueDelete("gone"));
  ASSERT_TRUE(store.Queue("new", "value"));
  // Three keys are waiting. The two writes to "GameSave" may count as one or two, so only the
  // lower bound is fixed.
  EXPECT_GE(store.queuedWrites(), 3u);
  const KeyValueStore::ReadResult save = store.Read("GameSave");
  EXPECT_EQ(save.status, ReadStatus::Found);
  EXPECT_EQ(save.value, "second");
  // A queued delete hides the value that the file still holds.
  EXPECT_EQ(store.Read("gone").status, ReadStatus::Missing);
  EXPECT_EQ(store.GetString("new"), "value");
  // This has to come before the busy timeout of the waiting write runs out, or that write would
  // fail; keep slow steps out of the locked stretch.
  other.Release();
  EXPECT_TRUE(store.Flush()) << store.lastError();
  // Flush returns only when nothing is left in the queue.
  EXPECT_EQ(store.queuedWrites(), 0u);
  KeyValueStore reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.GetString("GameSave"), "second");
  EXPECT_FALSE(reader.Has("gone"));
  EXPECT_EQ(reader.GetString("new"), "value");
}

TEST(KeyValueStore, AFailedQueuedWriteIsLoggedAndHeardOfOnALaterCall) {
  TempDir dir;
  KeyValueStore store;
  ASSERT_TRUE(store.Open(dir / "store.db"));
  ASSERT_TRUE(store.SetString("GameSave", "kept"));
  const std::string big(256 * 1024, 'x');
  const auto size = std::filesystem::file_size(dir / "store.db");

  std::vector<bool> outcomes;
  // Outcomes are kept in order, so the vector shows both how many callbacks ran and what each was
  // told.
  const auto done = [&](bool ok) { outcomes.push_back(ok); };
  LogLines log;
  {
    FileSizeCap full(size);
    ASSERT_TRUE(store.Queue("GameSave", big, done)) << "queued: the failure comes later";
    ASSERT_TRUE(store.Queue("other", big, done));
    while (store.queuedWrites() > 0) std::this_thread::yield();
    // The loop above waits, with the cap still in place, until the worker has tried both writes.
    // The queue count reaches zero for failed writes too, while their outcomes are held back.
    EXPECT_TRUE(outcomes.empty()) << "heard of only on the store's thread, when it asks";
    EXPECT_EQ(log.Count(Level::Error), 0);
    // This call delivers both the callbacks and the log lines of the finished writes, on the
    // calling thread.
    store.ReportWrites();
  }
  EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
  ASSERT_EQ(log.Count(Level::Error), 2);
  EXPECT_NE(log.lines[0].text.find("cannot write \"GameSave\""), std::string::npos) << log.lines[0].text;
  EXPECT_NE(log.lines[1].text.find("cannot write \"other\""), std::string::npos) << log.lines[1].text;
  // Two writes failed, and the error kept is that of the later one.
  EXPECT_NE(store.lastError().find("other"), std::string::npos) << store.lastError();
  // Once its write has failed, the queued value must no longer answer reads, or the store would
  // show data that was never saved.
  EXPECT_EQ(store.GetString("GameSave"), "kept") << "a failed write reads as what the file holds";
  EXPECT_FALSE(store.Has("other"));
  store.ReportWrites();
  EXPECT_EQ(outcomes.size(), 2u) << "each outcome is heard once";

  // The next queued write succeeds; Flush says whether everything it waited for was written.
  outcomes.clear();
  ASSERT_TRUE(store.Queue("GameSave", big, done));
  // Flush delivers the callbacks itself: the outcome is checked right after it, with no
  // ReportWrites in between.
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(outcomes, (std::vector<bool>{true}));
  EXPECT_TRUE(store.lastError().empty());
  {
    // The size is measured again because the value just stored has made the file larger. The 512
    // KiB queued next are more than a file of that size can hold.
    FileSizeCap full(std::filesystem::file_size(dir / "store.db"));
    ASSERT_TRUE(store.Queue("more", big + big, done));
    EXPECT_FALSE(store.Flush());
  }
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "store.db"));
  EXPECT_EQ(reopened.GetString("GameSave"), big);
  EXPECT_FALSE(reopened.Has("more"));
}

// A process that queues its writes and ends at once, by returning from main (exit) or by
// destroying its store, loses none of them.
TEST(KeyValueStore, NothingQueuedIsLostWhenTheProcessEnds) {
  const bool byExit[] = {true, false};
  for (bool exits : byExit) {
    SCOPED_TRACE(exits ? "exit() with the store alive" : "the store destroyed, then _exit()");
    TempDir dir;
    const auto path = dir / "store.db";
    // Every round queues "record" again and also a key of its own, so the test covers both a value
    // replaced many times and a queue that keeps growing.
    constexpr int kWrites = 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // std::exit does not destroy heap objects, so on that path the store's destructor never runs
      // and the queue has to be written by something that does run at exit.
      auto* store = new KeyValueStore;  // never destroyed on the exit() path
      if (!store->Open(path)) _exit(2);
      for (int n = 0; n < kWrites; ++n)
        if (!store->Queue("record", Record(n)) || !store->Queue("key" + std::to_string(n), std::to_string(n))) _exit(3);
      if (exits) std::exit(0);
      // Here the destructor alone must write the queue, since _exit runs no exit handlers.
      delete store;
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so the normal end is established first.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path)) << store.lastError();
    // The last of the 20 rounds has n = 19, and its value must win over the 19 before it.
    EXPECT_EQ(store.GetString("record"), Record(kWrites - 1));
    for (int n = 0; n < kWrites; ++n) EXPECT_EQ(store.GetString("key" + std::to_string(n)), std::to_string(n)) << n;
  }
}

TEST(KeyValueStore, WriterKilledMidStreamLeavesARecordThatDecodes) {
  TempDir dir;
  const auto path = dir / "store.db";
  // Different delays let the kill land at different points of the write cycle. All rounds use the
  // same file, so each also opens what the previous kill left behind.
  const int delaysMs[] = {1, 4, 9, 15, 30};
  int previous = -1;
  for (int delay : delaysMs) {
    SCOPED_TRACE(delay);
    // The child sends one byte through the pipe after its first successful write, so the delay
    // counts from a moment when a record surely exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      KeyValueStore store;
      if (!store.Open(path)) _exit(2);
      // Counting goes on from the last value found, so a record from this round can be told from
      // an older one.
      int n = previous + 1;
      bool told = false;
      for (;; ++n) {
        if (!store.SetString("record", Record(n))) _exit(3);
        if (!told) told = write(ready[1], "x", 1) == 1;
      }
    }
    // The parent must close its copy of the write end: otherwise, if the child died early, the
    // read below would wait forever instead of seeing the end of the pipe.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer never wrote";
    close(ready[0]);
    usleep(static_cast<useconds_t>(delay * 1000));
    // SIGKILL cannot be caught, so the child gets no chance to finish a write or close its store.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit codes 2 and 3 mean that the store failed before the kill, which would make the round
    // meaningless.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    KeyValueStore store;
    // Opening has to cope with whatever transaction was under way, and it happens only after
    // waitpid, when the dead writer's file locks are gone.
    ASSERT_TRUE(store.Open(path)) << store.lastError();
    const auto text = store.GetString("record");
    ASSERT_TRUE(text.has_value());
    std::string why;
    const auto object = engine::json::ParseObject(*text, &why);
    ASSERT_TRUE(object.has_value()) << why;
    std::int32_t n = -1;
    ASSERT_EQ(engine::json::ReadInt32(*object, "n", n), engine::json::Member::Read);
    // The byte came after a completed write, so the file must hold at least previous + 1; finding
    // the old number would mean that a confirmed write was lost.
    EXPECT_GT(n, previous);
    // The whole text is rebuilt from n and compared, so a counter from one write with padding from
    // another would not pass.
    EXPECT_EQ(*text, Record(n));
    previous = n;
  }
}

// Sets an environment variable for one scope, restoring the old value.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value removes the variable, which is different from setting it to an empty string.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that was not set before is removed again, not left empty.
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KeyValueStore, DefaultPathFollowsXdgDataHome) {
  // Set for the whole test so that the fallback path does not depend on who runs it.
  EnvVar home("HOME", "/home/player");
  {
    EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(engine::DefaultStorePath(), "/data/xdg/sinkhole/store.db");
  }
  // Unset, empty and relative values all fall back to the folder under HOME. The cast gives the
  // list a single element type, which a bare nullptr beside string literals would not.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    EnvVar xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(engine::DefaultStorePath(), "/home/player/.local/share/sinkhole/store.db");
  }
}

}  // namespace
