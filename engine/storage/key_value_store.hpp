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
// next write simply tries again. The app registers its store as a runtime service.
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
  // store stays closed, the developer log gets an error line and lastError() says why.
  bool Open(const std::filesystem::path& path);
  void Close();
  bool isOpen() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  // Reads. A closed store, or a read that fails (logged), holds nothing.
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
  bool Prepare(const char* sql, sqlite3_stmt** stmt);
  // Runs a prepared statement with `key` (and `value`) bound; for reads, `row` gets column 0.
  bool Run(sqlite3_stmt* stmt, const std::string& key, const std::string* value,
           std::optional<std::string>* row, const char* what);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::filesystem::path path_;
  std::string lastError_;
};

// Where the game keeps its store: $XDG_DATA_HOME/sinkhole/store.db, or
// ~/.local/share/sinkhole/store.db when XDG_DATA_HOME is unset or not absolute.
std::filesystem::path DefaultStorePath();

}  // namespace engine
