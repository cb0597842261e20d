// KeyValueStore on SQLite: opening with durable settings, prepared reads and writes, failures
// logged and reported to the caller.
#include "engine/storage/key_value_store.hpp"

#include <sqlite3.h>

#include <cstring>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {
namespace {

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// SQLite's message, with the system's reason for an I/O failure ("File too large").
std::string ErrorOf(sqlite3* db) {
  std::string why = sqlite3_errmsg(db);
  if (const int err = sqlite3_system_errno(db); err != 0) why += std::string(" (") + std::strerror(err) + ")";
  return why;
}

}  // namespace

KeyValueStore::~KeyValueStore() { Close(); }

bool KeyValueStore::Fail(std::string message) {
  lastError_ = std::move(message);
  log::Error("key-value store: " + lastError_);
  return false;
}

bool KeyValueStore::Prepare(const char* sql, sqlite3_stmt** stmt) {
  return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

bool KeyValueStore::Open(const std::filesystem::path& path) {
  Close();
  path_ = path;
  lastError_.clear();
  if (path.empty()) return Fail("cannot open a store without a path");

  std::error_code ec;
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return Fail("cannot open " + Quoted(path) + ": cannot create its folder: " + ec.message());
  }
  if (std::filesystem::is_directory(path, ec))
    return Fail("cannot open " + Quoted(path) + ": it is a folder");

  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Fail("cannot open " + Quoted(path) + ": " + why);
  }
  sqlite3_extended_result_codes(db, 1);
  // Another instance of the game holding the file waits a little rather than failing at once.
  sqlite3_busy_timeout(db, 1000);
  db_ = db;

  // The schema query is the first real read, so it is where a file that is not a store fails;
  // such a file is left exactly as it is.
  const char* setup =
      "PRAGMA journal_mode=DELETE;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
  char* err = nullptr;
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string why = err ? err : ErrorOf(db_);
    sqlite3_free(err);
    Close();
    return Fail("cannot open " + Quoted(path) + ": " + why);
  }
  if (!Prepare("SELECT value FROM kv WHERE key = ?1", &get_) ||
      !Prepare("INSERT INTO kv (key, value) VALUES (?1, ?2) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               &set_) ||
      !Prepare("DELETE FROM kv WHERE key = ?1", &delete_)) {
    std::string why = ErrorOf(db_);
    Close();
    return Fail("cannot open " + Quoted(path) + ": " + why);
  }
  if (sqlite3_db_readonly(db_, "main") == 1)
    log::Warning("key-value store: " + Quoted(path) + " is read-only; saves will fail");
  return true;
}

void KeyValueStore::Close() {
  for (sqlite3_stmt** s : {&get_, &set_, &delete_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool KeyValueStore::Run(sqlite3_stmt* stmt, const std::string& key, const std::string* value,
                        std::optional<std::string>* row, const char* what) {
  if (!db_) return Fail(std::string("cannot ") + what + " \"" + key + "\": the store is not open");
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) sqlite3_bind_text(stmt, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    row->emplace(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    rc = SQLITE_DONE;
  }
  const bool ok = rc == SQLITE_DONE;
  std::string why = ok ? std::string() : ErrorOf(db_);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  // A statement that failed in the middle of its transaction can leave it open; end it so the
  // next write starts clean.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (!ok) return Fail(std::string("cannot ") + what + " \"" + key + "\" in " + Quoted(path_) + ": " + why);
  lastError_.clear();
  return true;
}

bool KeyValueStore::Has(const std::string& key) { return GetString(key).has_value(); }

std::optional<std::string> KeyValueStore::GetString(const std::string& key) {
  std::optional<std::string> row;
  Run(get_, key, nullptr, &row, "read");
  return row;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) {
  std::optional<std::string> v = GetString(key);
  return v ? *v : fallback;
}

bool KeyValueStore::SetString(const std::string& key, const std::string& value) {
  return Run(set_, key, &value, nullptr, "write");
}

bool KeyValueStore::DeleteKey(const std::string& key) { return Run(delete_, key, nullptr, nullptr, "delete"); }

}  // namespace engine
