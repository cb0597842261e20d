// KeyValueStore: reads and writes, opening errors, a failed write and the next one, a writer
// killed mid-stream, and the default path.
#include "engine/storage/key_value_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/storage/json_record.hpp"
#include "tests/engine/storage/temp_dir.hpp"

namespace {

using engine::KeyValueStore;
using engine::log::Level;
using storage_test::LogCapture;
using storage_test::TempDir;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(KeyValueStore, RoundTripOverwriteDeleteAndReopen) {
  TempDir dir;
  const std::string awkwardKey = "x'); DROP TABLE kv; --";
  const std::string binaryValue("a\0b\"c'\n\xff", 8);
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(dir / "store.db")) << store.lastError();
    EXPECT_FALSE(store.Has("GameSave"));
    EXPECT_EQ(store.GetString("GameSave"), std::nullopt);
    EXPECT_EQ(store.GetString("GameSave", "fallback"), "fallback");

    EXPECT_TRUE(store.SetString("GameSave", "first"));
    EXPECT_TRUE(store.SetString("GameSave", "second"));
    EXPECT_TRUE(store.SetString(awkwardKey, binaryValue));
    EXPECT_TRUE(store.SetString("gone", "soon"));
    EXPECT_TRUE(store.DeleteKey("gone"));
    EXPECT_TRUE(store.DeleteKey("never-there"));
    EXPECT_TRUE(store.SetString("empty", ""));

    EXPECT_TRUE(store.Has("GameSave"));
    EXPECT_EQ(store.GetString("GameSave"), "second");
    EXPECT_FALSE(store.Has("gone"));
  }
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "store.db"));
  EXPECT_EQ(reopened.GetString("GameSave"), "second");
  EXPECT_EQ(reopened.GetString(awkwardKey), binaryValue);
  EXPECT_EQ(reopened.GetString("empty"), "");
  EXPECT_FALSE(reopened.Has("gone"));
}

TEST(KeyValueStore, OpenCreatesMissingFolders) {
  TempDir dir;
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

  const std::filesystem::path cases[] = {dir.path() / "plain-file" / "store.db", dir / "a-folder",
                                         dir / "notes.txt", ""};
  for (const auto& path : cases) {
    SCOPED_TRACE(path.string());
    LogCapture log;
    KeyValueStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_FALSE(store.isOpen());
    EXPECT_NE(store.lastError().find(path.empty() ? "without a path" : path.filename().string()),
              std::string::npos)
        << store.lastError();
    EXPECT_EQ(log.Count(Level::Error), 1);
    // A store that could not open refuses writes and holds nothing, without crashing.
    EXPECT_FALSE(store.SetString("k", "v"));
    EXPECT_FALSE(store.Has("k"));
  }
  EXPECT_EQ(ReadAll(dir / "notes.txt"), foreign);
}

// Caps the size of files this process may write, as a full disk does, until destroyed.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // a write past the cap fails with EFBIG
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit cap = previous_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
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
  const std::string big(256 * 1024, 'x');
  const auto size = std::filesystem::file_size(dir / "store.db");

  LogCapture log;
  {
    FileSizeCap full(size);
    EXPECT_FALSE(store.SetString("GameSave", big));
    EXPECT_FALSE(store.SetString("other", big));  // still failing, still no crash
  }
  EXPECT_EQ(log.Count(Level::Error), 2);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].text.find("GameSave"), std::string::npos) << log.lines[0].text;
  EXPECT_FALSE(store.lastError().empty());
  EXPECT_EQ(store.GetString("GameSave"), "kept");

  EXPECT_TRUE(store.SetString("GameSave", big)) << store.lastError();
  EXPECT_TRUE(store.lastError().empty());
  EXPECT_EQ(store.GetString("GameSave"), big);
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "store.db"));
  EXPECT_EQ(reopened.GetString("GameSave"), big);
  EXPECT_FALSE(reopened.Has("other"));
}

// The record a killed writer streams: a counter and a payload spanning several pages, both
// derived from the counter so that a half-written value shows.
std::string Record(int n) {
  engine::json::Object j;
  j["n"] = n;
  j["pad"] = std::string(12000, static_cast<char>('a' + n % 26));
  return engine::json::Dump(j);
}

TEST(KeyValueStore, WriterKilledMidStreamLeavesARecordThatDecodes) {
  TempDir dir;
  const auto path = dir / "store.db";
  const int delaysMs[] = {1, 4, 9, 15, 30};
  int previous = -1;
  for (int delay : delaysMs) {
    SCOPED_TRACE(delay);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      KeyValueStore store;
      if (!store.Open(path)) _exit(2);
      int n = previous + 1;
      bool told = false;
      for (;; ++n) {
        if (!store.SetString("record", Record(n))) _exit(3);
        if (!told) told = write(ready[1], "x", 1) == 1;
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer never wrote";
    close(ready[0]);
    usleep(static_cast<useconds_t>(delay * 1000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    KeyValueStore store;
    ASSERT_TRUE(store.Open(path)) << store.lastError();
    const auto text = store.GetString("record");
    ASSERT_TRUE(text.has_value());
    std::string why;
    const auto object = engine::json::ParseObject(*text, &why);
    ASSERT_TRUE(object.has_value()) << why;
    std::int32_t n = -1;
    ASSERT_EQ(engine::json::ReadInt32(*object, "n", n), engine::json::Member::Read);
    EXPECT_GT(n, previous);
    EXPECT_EQ(*text, Record(n));
    previous = n;
  }
}

// Sets an environment variable for one scope, restoring the old value.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KeyValueStore, DefaultPathFollowsXdgDataHome) {
  EnvVar home("HOME", "/home/player");
  {
    EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(engine::DefaultStorePath(), "/data/xdg/sinkhole/store.db");
  }
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    EnvVar xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(engine::DefaultStorePath(), "/home/player/.local/share/sinkhole/store.db");
  }
}

}  // namespace
