// The persistent key-value store: strings by key in one SQLite file, each write atomic and durable.
//
//   engine::KeyValueStore store;
//   if (!store.Open(engine::DefaultStorePath())) { /* store.lastError() says why; go on */ }
//   store.SetString("GameSave", text);          // false (and a logged error) if it failed
//   std::optional<std::string> v = store.GetString("GameSave");
//
// The file uses SQLite's rollback journal with synchronous=FULL: a write is committed or not at
// all, even when the process is killed or the power fails in the middle of it. Writes are rare
// (a save at the end of a stage), so the fsyncs a commit costs do not matter, and the store
// stays a single file at rest. A failed write changes nothing and leaves no state behind: the
// next write simply tries again (a write past the process's file-size limit fails like any
// other: opening a store makes SIGXFSZ ignored, whose default would kill the process). The app
// registers its store as a runtime service.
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

#include <filesystem>
#include <optional>
#include <string>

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

  // Writes, each one transaction. False (with an error line in the log) if nothing was written.
  bool SetString(const std::string& key, const std::string& value);
  // Removes `key`; removing an absent key succeeds.
  bool DeleteKey(const std::string& key);

  // Why the last failed call failed; empty after a success.
  const std::string& lastError() const { return lastError_; }

 private:
  bool Fail(std::string message);
  // Opens `path` once: Ok, Refused (failed, logged) or Damaged (closed again; `why` says how).
  enum class OpenOutcome { Ok, Refused, Damaged };
  OpenOutcome OpenOnce(const std::filesystem::path& path, std::string* why);
  // Refuses a database of another program; then checks that every page reads back sound.
  OpenOutcome CheckContents(std::string* why);
  bool Prepare(const char* sql, sqlite3_stmt** stmt);
  // Runs a prepared statement with `key` (and `value`) bound; for reads, `row` gets column 0.
  bool Run(sqlite3_stmt* stmt, const std::string& key, const std::string* value,
           std::optional<std::string>* row, const char* what);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::filesystem::path path_;
  std::filesystem::path setAside_;
  std::string lastError_;
};

// Makes a write past the process's file-size limit (RLIMIT_FSIZE) fail with EFBIG instead of
// raising SIGXFSZ, whose default action ends the process. Leaves a handler someone installed.
void IgnoreFileSizeSignal();

// Where the game keeps its store: $XDG_DATA_HOME/sinkhole/store.db, or
// ~/.local/share/sinkhole/store.db when XDG_DATA_HOME is unset or not absolute.
std::filesystem::path DefaultStorePath();

}  // namespace engine
