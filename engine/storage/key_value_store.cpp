// KeyValueStore on SQLite: opening with durable settings (refusing other programs' files, setting
// a damaged store aside), prepared reads and writes, the worker that writes queued writes, and
// failures logged and reported to the caller.
#include "engine/storage/key_value_store.hpp"

#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <functional>
#include <system_error>
#include <vector>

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

// "<path>.corrupt-20261225T044500Z", or with "-2", "-3"... when that name is taken.
std::filesystem::path AsideName(const std::filesystem::path& path) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = path.string() + ".corrupt-" + stamp;
  std::filesystem::path name = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

// The open stores, so that a process ending through exit() (where a store that is a local of
// main is never destroyed) still writes what they queued. Never destroyed itself: it is used
// while the process exits.
struct StoreExitFlush {
  static StoreExitFlush& Get() {
    static StoreExitFlush* registry = new StoreExitFlush;
    return *registry;
  }
  void Add(KeyValueStore* store) {
    std::call_once(registered_, [] { std::atexit(AtExit); });
    std::lock_guard<std::mutex> lock(mutex_);
    stores_.push_back(store);
  }
  void Remove(KeyValueStore* store) {
    std::lock_guard<std::mutex> lock(mutex_);
    stores_.erase(std::remove(stores_.begin(), stores_.end(), store), stores_.end());
  }

 private:
  // Whatever a callback would tell is going away with the process: failures are only logged.
  static void AtExit() {
    StoreExitFlush& self = Get();
    std::lock_guard<std::mutex> lock(self.mutex_);
    for (KeyValueStore* store : self.stores_) {
      store->WaitIdle();
      store->Report(false);
    }
  }
  std::once_flag registered_;
  std::mutex mutex_;
  std::vector<KeyValueStore*> stores_;
};

void IgnoreFileSizeSignal() {
  struct sigaction current {};
  if (sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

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
  if (!OpenFile(path)) return false;
  // Started here rather than at the first queued write, so a frame's save never pays for it.
  stop_ = false;
  try {
    worker_ = std::thread([this] { WorkerLoop(); });
  } catch (const std::system_error& e) {
    Close();
    return Fail("cannot open " + Quoted(path) + ": cannot start its writer thread: " + e.what());
  }
  StoreExitFlush::Get().Add(this);
  return true;
}

bool KeyValueStore::OpenFile(const std::filesystem::path& path) {
  Close();
  path_ = path;
  setAside_.clear();
  lastError_.clear();
  IgnoreFileSizeSignal();
  if (path.empty()) return Fail("cannot open a store without a path");

  std::error_code ec;
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return Fail("cannot open " + Quoted(path) + ": cannot create its folder: " + ec.message());
  }
  if (std::filesystem::is_directory(path, ec))
    return Fail("cannot open " + Quoted(path) + ": it is a folder");

  std::string damage;
  OpenOutcome outcome = OpenOnce(path, &damage);
  if (outcome != OpenOutcome::Damaged) return outcome == OpenOutcome::Ok;

  // Keep the damaged file (and the journal that goes with it) under a name that says so, and
  // start a new store: the old progress may still be recovered from it by hand.
  const std::filesystem::path aside = AsideName(path);
  std::filesystem::rename(path, aside, ec);
  if (ec)
    return Fail("cannot open " + Quoted(path) + ": it is damaged (" + damage + ") and cannot be moved aside: " +
                ec.message());
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::filesystem::path from = path.string() + suffix;
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, aside.string() + suffix, ec);
    // A journal left beside a new store would be played back into it.
    if (ec) return Fail("cannot open " + Quoted(path) + ": cannot move " + Quoted(from) + " aside: " + ec.message());
  }
  setAside_ = aside;
  log::Warning("key-value store: " + Quoted(path) + " is damaged (" + damage + "); it is kept as " + Quoted(aside) +
               " and a new store is started in its place");
  outcome = OpenOnce(path, &damage);
  if (outcome == OpenOutcome::Damaged) return Fail("cannot open " + Quoted(path) + ": the new store is damaged too: " + damage);
  return outcome == OpenOutcome::Ok;
}

KeyValueStore::OpenOutcome KeyValueStore::OpenOnce(const std::filesystem::path& path, std::string* damage) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    Fail("cannot open " + Quoted(path) + ": " + why);
    return OpenOutcome::Refused;
  }
  sqlite3_extended_result_codes(db, 1);
  // Another instance of the game holding the file waits a little rather than failing at once.
  sqlite3_busy_timeout(db, 1000);
  db_ = db;

  // What the file holds is checked before anything is written to it (the journal mode is a
  // write), so a file that is not this store is left exactly as it is.
  if (const OpenOutcome checked = CheckContents(damage); checked != OpenOutcome::Ok) {
    Close();
    return checked;
  }
  const char* setup =
      "PRAGMA journal_mode=DELETE;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
  char* err = nullptr;
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string why = err ? err : ErrorOf(db_);
    sqlite3_free(err);
    Close();
    Fail("cannot open " + Quoted(path) + ": " + why);
    return OpenOutcome::Refused;
  }
  if (!Prepare("SELECT value FROM kv WHERE key = ?1", &get_) ||
      !Prepare("INSERT INTO kv (key, value) VALUES (?1, ?2) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               &set_) ||
      !Prepare("DELETE FROM kv WHERE key = ?1", &delete_)) {
    std::string why = ErrorOf(db_);
    Close();
    Fail("cannot open " + Quoted(path) + ": " + why);
    return OpenOutcome::Refused;
  }
  if (sqlite3_db_readonly(db_, "main") == 1)
    log::Warning("key-value store: " + Quoted(path) + " is read-only; saves will fail");
  return OpenOutcome::Ok;
}

KeyValueStore::OpenOutcome KeyValueStore::CheckContents(std::string* damage) {
  // Runs `sql`, handing each row's first column to `row`; the step's result code.
  auto query = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) row(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  auto text = [](sqlite3_stmt* stmt, int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(t ? t : "");
  };
  // The first read of the file: where a file that is not a database fails, and a damaged
  // schema shows.
  auto refuse = [&](const std::string& why) {
    Fail("cannot open " + Quoted(path_) + ": " + why);
    return OpenOutcome::Refused;
  };
  auto failed = [&](int rc) {
    if ((rc & 0xff) != SQLITE_CORRUPT) return refuse(ErrorOf(db_));
    *damage = ErrorOf(db_);
    return OpenOutcome::Damaged;
  };

  bool kv = false;
  std::vector<std::string> others;
  int rc = query("SELECT type, name FROM sqlite_master", [&](sqlite3_stmt* s) {
    const std::string type = text(s, 0), name = text(s, 1);
    if (type == "table" && name == "kv") kv = true;
    else if (name.rfind("sqlite_", 0) != 0) others.push_back(name);  // not SQLite's own
  });
  if (rc != SQLITE_OK) return failed(rc);
  auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < 5; ++i) out += (i ? ", " : "") + names[i].substr(0, 40);
    if (names.size() > 5) out += ", ...";
    return out;
  };
  if (!kv && !others.empty())
    return refuse("it is an SQLite database of another program (" + list(others) +
                  "), not a key-value store; it is left as it is");
  if (kv) {
    bool key = false, value = false;
    rc = query("PRAGMA table_info(kv)", [&](sqlite3_stmt* s) {
      key = key || text(s, 1) == "key";
      value = value || text(s, 1) == "value";
    });
    if (rc != SQLITE_OK) return failed(rc);
    if (!key || !value)
      return refuse("its table \"kv\" has no key and value columns: it belongs to another program; it is left as it is");
  }
  // Every page read back and its structure checked: the store is small, so this costs little.
  std::string verdict;
  rc = query("PRAGMA quick_check(1)", [&](sqlite3_stmt* s) {
    if (verdict.empty()) verdict = text(s, 0);
  });
  if (rc != SQLITE_OK) return failed(rc);
  if (verdict != "ok") {
    for (char& c : verdict)
      if (c == '\n') c = ' ';  // one log line
    *damage = verdict.substr(0, 200);
    return OpenOutcome::Damaged;
  }
  return OpenOutcome::Ok;
}

void KeyValueStore::Close() {
  StopWorker();
  Report(true);
  for (sqlite3_stmt** s : {&get_, &set_, &delete_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool KeyValueStore::Exec(sqlite3_stmt* stmt, const std::string& key, const std::string* value,
                         std::optional<std::string>* row, const char* what, std::string* error) {
  if (!db_) {
    *error = std::string("cannot ") + what + " \"" + key + "\": the store is not open";
    return false;
  }
  std::lock_guard<std::mutex> lock(dbMutex_);
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) sqlite3_bind_text(stmt, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    row->emplace(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    rc = SQLITE_DONE;
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok) *error = std::string("cannot ") + what + " \"" + key + "\" in " + Quoted(path_) + ": " + ErrorOf(db_);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  // A statement that failed in the middle of its transaction can leave it open; end it so the
  // next write starts clean.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

bool KeyValueStore::Run(sqlite3_stmt* stmt, const std::string& key, const std::string* value,
                        std::optional<std::string>* row, const char* what) {
  std::string error;
  if (!Exec(stmt, key, value, row, what, &error)) return Fail(std::move(error));
  lastError_.clear();
  return true;
}

KeyValueStore::ReadResult KeyValueStore::Read(const std::string& key) {
  if (db_) {
    // The last queued write of `key` is what the file will hold (or, if it fails, never held).
    std::lock_guard<std::mutex> lock(queueMutex_);
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
      if (it->key != key) continue;
      lastError_.clear();
      if (!it->value) return ReadResult{ReadStatus::Missing, {}};
      return ReadResult{ReadStatus::Found, *it->value};
    }
  }
  std::optional<std::string> row;
  if (!Run(get_, key, nullptr, &row, "read")) return ReadResult{ReadStatus::Failed, {}};
  if (!row) return ReadResult{ReadStatus::Missing, {}};
  return ReadResult{ReadStatus::Found, std::move(*row)};
}

bool KeyValueStore::Has(const std::string& key) { return GetString(key).has_value(); }

std::optional<std::string> KeyValueStore::GetString(const std::string& key) {
  ReadResult r = Read(key);
  if (r.status != ReadStatus::Found) return std::nullopt;
  return std::move(r.value);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) {
  std::optional<std::string> v = GetString(key);
  return v ? *v : fallback;
}

bool KeyValueStore::SetString(const std::string& key, const std::string& value) {
  WaitIdle();
  return Run(set_, key, &value, nullptr, "write");
}

bool KeyValueStore::DeleteKey(const std::string& key) {
  WaitIdle();
  return Run(delete_, key, nullptr, nullptr, "delete");
}

bool KeyValueStore::Queue(const std::string& key, std::string value, WriteDone done) {
  return Enqueue(key, std::move(value), std::move(done));
}

bool KeyValueStore::QueueDelete(const std::string& key, WriteDone done) {
  return Enqueue(key, std::nullopt, std::move(done));
}

bool KeyValueStore::Enqueue(const std::string& key, std::optional<std::string> value, WriteDone done) {
  if (!db_) return Fail(std::string("cannot ") + (value ? "write" : "delete") + " \"" + key + "\": the store is not open");
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Only the last write can be replaced: one further back would land after the writes
    // queued since, an order of writes that never was.
    const bool replace = !queue_.empty() && queue_.back().key == key && !(busy_ && queue_.size() == 1);
    if (replace) {
      queue_.back().value = std::move(value);
    } else {
      queue_.push_back(Write{key, std::move(value), {}, false, {}});
    }
    if (done) queue_.back().done.push_back(std::move(done));
  }
  wake_.notify_one();
  return true;
}

void KeyValueStore::WorkerLoop() {
  std::unique_lock<std::mutex> lock(queueMutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopped, with everything written
    busy_ = true;
    // The front stays in the queue while it is written, so reads still see it; only the worker
    // removes from the front, and the store's thread only appends or changes the back of a
    // longer queue, so these references hold.
    const std::string& key = queue_.front().key;
    const std::optional<std::string>& value = queue_.front().value;
    lock.unlock();
    std::string error;
    const bool ok = value ? Exec(set_, key, &*value, nullptr, "write", &error)
                          : Exec(delete_, key, nullptr, nullptr, "delete", &error);
    lock.lock();
    Write done = std::move(queue_.front());
    queue_.pop_front();
    busy_ = false;
    done.ok = ok;
    done.error = std::move(error);
    finished_.push_back(std::move(done));
    anyFinished_.store(true, std::memory_order_release);
    idle_.notify_all();
  }
}

void KeyValueStore::WaitIdle() {
  std::unique_lock<std::mutex> lock(queueMutex_);
  idle_.wait(lock, [this] { return queue_.empty(); });
}

void KeyValueStore::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
  StoreExitFlush::Get().Remove(this);
}

void KeyValueStore::Report(bool callbacks) {
  if (!anyFinished_.load(std::memory_order_acquire)) return;
  std::vector<Write> finished;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    finished.swap(finished_);
    anyFinished_.store(false, std::memory_order_relaxed);
  }
  for (Write& w : finished) {
    if (!w.ok) Fail(std::move(w.error));
    else lastError_.clear();
    if (!callbacks) continue;
    for (WriteDone& done : w.done) done(w.ok);
  }
}

void KeyValueStore::ReportWrites() { Report(true); }

bool KeyValueStore::Flush() {
  WaitIdle();
  bool ok = true;
  if (anyFinished_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    for (const Write& w : finished_) ok = ok && w.ok;
  }
  Report(true);
  return ok;
}

std::size_t KeyValueStore::queuedWrites() const {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return queue_.size();
}

}  // namespace engine
