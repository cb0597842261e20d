// The persistent key-value store: strings by key in one SQLite file, each write atomic and durable.
//
//   engine::KeyValueStore store;
//   if (!store.Open(engine::DefaultStorePath())) { /* store.lastError() says why; go on */ }
//   store.Queue("GameSave", text);              // a frame's write: returns at once
//   store.ReportWrites();                       // once a frame: failed queued writes are logged
//   std::optional<std::string> v = store.GetString("GameSave");  // sees the queued text
//   store.SetString("GameSave", text);          // written when it returns; false if it failed
//
// The file uses SQLite's rollback journal with synchronous=FULL: a write is committed or not at
// all, even when the process is killed or the power fails in the middle of it, and the store
// stays a single file at rest. A failed write changes nothing and leaves no state behind: the
// next write simply tries again (a write past the process's file-size limit fails like any
// other: opening a store makes SIGXFSZ ignored, whose default would kill the process). The app
// registers its store as a runtime service.
//
// A commit waits for the disk (its fsyncs take milliseconds, tens on a phone's flash), so a
// frame hands its writes over with Queue/QueueDelete: one worker thread of the store writes them
// in the order they were queued, each in a transaction of its own. Queuing for the key of the
// last queued write that the worker has not begun replaces that write (its text is never
// written, and its callback hears the outcome of the write that replaced it); writes are never
// reordered. Reads see queued writes at once (a queued delete reads
// as missing); a queued write that then fails reads as what the file holds. Nothing queued is
// lost on the way out: Close, the destructor and a normal process exit (return from main or
// std::exit) wait for every queued write. A process killed before the worker committed a write
// loses it, as it would lose a write it had not made yet.
//
// The outcome of a queued write reaches the thread that uses the store on a later call:
// ReportWrites (call it once a frame; cheap when nothing finished), Flush or Close log each
// failed write as an error, set lastError(), and run the write's callback with its outcome.
// When that happens depends on the disk, so nothing that steers a repeatable run may hang on it.
// SetString and DeleteKey are the synchronous path, for callers that must know at once (start-up,
// tests, tools): they first wait for the queued writes, so every write lands in call order.
//
// The store is used from one thread (the game's); its worker only writes. A read that comes
// while the worker commits waits for that commit.
//
// Opening refuses a file that is not this store: one that is not an SQLite database, and an
// SQLite database of another program (tables, but no "kv" table of keys and values); such a
// file is left exactly as it is. A store whose pages are damaged is moved aside, under
// "<name>.corrupt-<UTC time>", and a new store is started in its place: setAsidePath() names
// the damaged file, so the player can be told that the old progress was kept.
//
// Reads tell a missing key from a read that failed (Read): a store that could not be read may
// still hold the record, and must not be written over as if it were empty.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
 public:
  KeyValueStore() = default;
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Opens (or creates) the store at `path`, creating missing parent folders. On failure the
  // store stays closed, the developer log gets an error line and lastError() says why. A
  // damaged store is set aside first (a warning in the log) and a new one opened.
  bool Open(const std::filesystem::path& path);
  // Where the last Open moved a damaged store; empty when it did not.
  const std::filesystem::path& setAsidePath() const { return setAside_; }
  void Close();
  bool isOpen() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  // A read's outcome: the value was found, the key is not there, or the read failed (logged,
  // and lastError() says why): then nothing is known about the key.
  enum class ReadStatus { Found, Missing, Failed };
  struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string value;  // when Found
  };
  ReadResult Read(const std::string& key);

  // Reads that take a failure as an absent key: for callers to whom both mean "use a default".
  bool Has(const std::string& key);
  std::optional<std::string> GetString(const std::string& key);
  std::string GetString(const std::string& key, const std::string& fallback);

  // Writes now, each one transaction, after every queued write. False (with an error line in
  // the log) if nothing was written.
  bool SetString(const std::string& key, const std::string& value);
  // Removes `key`; removing an absent key succeeds.
  bool DeleteKey(const std::string& key);

  // What a queued write's caller hears of it: true once committed, false once it failed (the
  // error is logged). Runs on the store's thread, in ReportWrites, Flush or Close, which may be
  // as late as the store's destruction: it must not refer to what may be gone by then.
  using WriteDone = std::function<void(bool written)>;
  // Queues a write (or a removal) for the worker and returns at once. False, logged, only when
  // the store is not open (then `done` never runs).
  bool Queue(const std::string& key, std::string value, WriteDone done = {});
  bool QueueDelete(const std::string& key, WriteDone done = {});
  // Reports the queued writes that finished since the last report (see WriteDone); no waiting.
  void ReportWrites();
  // Waits for every queued write, then reports them; true when none of them failed.
  bool Flush();
  // Queued writes not finished yet (the one being written included).
  std::size_t queuedWrites() const;

  // Why the last failed call failed; empty after a success.
  const std::string& lastError() const { return lastError_; }

 private:
  // A queued write, then its outcome. No `value`: a removal.
  struct Write {
    std::string key;
    std::optional<std::string> value;
    std::vector<WriteDone> done;
    bool ok = false;
    std::string error;
  };

  bool Fail(std::string message);
  // Open without the worker.
  bool OpenFile(const std::filesystem::path& path);
  // Opens `path` once: Ok, Refused (failed, logged) or Damaged (closed again; `why` says how).
  enum class OpenOutcome { Ok, Refused, Damaged };
  OpenOutcome OpenOnce(const std::filesystem::path& path, std::string* why);
  // Refuses a database of another program; then checks that every page reads back sound.
  OpenOutcome CheckContents(std::string* why);
  bool Prepare(const char* sql, sqlite3_stmt** stmt);
  // Runs a prepared statement with `key` (and `value`) bound, holding dbMutex_; for reads,
  // `row` gets column 0. A failure's message goes to `error`; nothing is logged (the worker
  // runs it too).
  bool Exec(sqlite3_stmt* stmt, const std::string& key, const std::string* value,
            std::optional<std::string>* row, const char* what, std::string* error);
  // Exec on the calling thread, logging a failure.
  bool Run(sqlite3_stmt* stmt, const std::string& key, const std::string* value,
           std::optional<std::string>* row, const char* what);
  bool Enqueue(const std::string& key, std::optional<std::string> value, WriteDone done);
  void WorkerLoop();
  // Blocks until the worker has finished every queued write.
  void WaitIdle();
  // Stops the worker once it has written everything queued.
  void StopWorker();
  // Logs the finished writes that failed and, with `callbacks`, runs every finished write's.
  void Report(bool callbacks);
  friend struct StoreExitFlush;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::filesystem::path path_;
  std::filesystem::path setAside_;
  std::string lastError_;

  // The worker and what it shares with the store's thread. queue_ holds the queued writes in
  // order; while `busy_`, its front is being written (and is no longer replaced). Finished
  // writes wait in finished_ for a report. dbMutex_ serialises every use of the connection.
  std::mutex dbMutex_;
  mutable std::mutex queueMutex_;
  std::condition_variable wake_;  // the worker: a write was queued, or stop
  std::condition_variable idle_;  // the store's thread: a write finished
  std::deque<Write> queue_;
  std::vector<Write> finished_;
  std::atomic<bool> anyFinished_{false};
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

// Makes a write past the process's file-size limit (RLIMIT_FSIZE) fail with EFBIG instead of
// raising SIGXFSZ, whose default action ends the process. Leaves a handler someone installed.
void IgnoreFileSizeSignal();

// Where the game keeps its store: $XDG_DATA_HOME/sinkhole/store.db, or
// ~/.local/share/sinkhole/store.db when XDG_DATA_HOME is unset or not absolute.
std::filesystem::path DefaultStorePath();

}  // namespace engine
