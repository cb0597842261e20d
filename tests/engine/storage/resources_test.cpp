// Resources: background loads on a worker thread, reading a result early, failures with their
// path in the log, and resource paths that would leave the root.
#include "engine/storage/resources.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <atomic>
#include <future>
#include <thread>

#include "engine/core/time.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::Resources;
using engine::json::Member;
using engine::json::Object;
using engine::log::Level;
using sinkhole::test::LogLines;
using sinkhole::test::TempDir;

struct LevelAsset {
  std::int32_t figures = 0;
  std::thread::id decodedOn;

  static std::optional<LevelAsset> Decode(const Object& data, std::string* whyNot) {
    LevelAsset level;
    level.decodedOn = std::this_thread::get_id();
    const Member m = engine::json::ReadInt32(data, "figures", level.figures, whyNot);
    if (m == Member::Read) return level;
    if (m == Member::Absent && whyNot) *whyNot = "member \"figures\" is missing";
    return std::nullopt;
  }
};

// An asset whose decoding waits until the test opens the gate: a load that is still running.
struct Gate {
  std::promise<void> entered;
  std::shared_future<void> open;
};
Gate* g_gate = nullptr;

struct SlowAsset {
  static std::optional<SlowAsset> Decode(const Object&, std::string*) {
    g_gate->entered.set_value();
    g_gate->open.wait();
    return SlowAsset{};
  }
};

void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A background request is never done in the frame it was made and always in the next one,
// whatever the worker's timing: the frame loop's clock is the run's frame count, here a clock of
// the test's own.
engine::Time gClock;

// A store of the given root timed by gClock.
struct ClockedResources : Resources {
  explicit ClockedResources(std::filesystem::path root) : Resources(std::move(root)) { SetClock(&gClock); }
};

template <class Request>
bool DoneInTheNextFrame(const Request& r) {
  if (r.isDone()) return false;
  gClock.frameCount += 1;
  return r.isDone();
}

TEST(Resources, LoadsTheAssetOnAWorkerThread) {
  TempDir dir;
  Write(dir.path() / "levels" / "level_01.json", R"({"figures":12,"extra":"ignored"})");
  ClockedResources resources(dir.path());
  auto request = resources.LoadAsync<LevelAsset>("levels/level_01");
  EXPECT_EQ(request.path(), "levels/level_01");
  // The worker is given time to take it: the next frame then finds it done there.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(DoneInTheNextFrame(request));
  ASSERT_NE(request.asset(), nullptr);
  EXPECT_EQ(request.asset()->figures, 12);
  EXPECT_EQ(request.shared().get(), request.asset());  // copies share one asset

  auto now = resources.Load<LevelAsset>("levels/level_01");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->decodedOn, std::this_thread::get_id());
}

TEST(Resources, DoneInTheFrameAfterTheRequestWhateverTheWorkersTiming) {
  TempDir dir;
  Write(dir.path() / "slow.json", "{}");
  Write(dir.path() / "level.json", R"({"figures":7})");
  ClockedResources resources(dir.path());

  // A late worker: still inside the load when the next frame asks, which then waits for it.
  std::promise<void> opener;
  Gate gate{{}, opener.get_future().share()};
  g_gate = &gate;
  auto slow = resources.LoadAsync<SlowAsset>("slow");
  gate.entered.get_future().wait();
  EXPECT_FALSE(slow.isDone()) << "never in the request's own frame";
  gClock.frameCount += 1;
  std::atomic<bool> opened{false};
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    opened = true;
    opener.set_value();
  });
  EXPECT_TRUE(slow.isDone()) << "always in the next one";
  EXPECT_TRUE(opened) << "the test waited for the worker";
  release.join();
  g_gate = nullptr;

  // A worker that finished long ago: still not done before the frame ends.
  auto level = resources.LoadAsync<LevelAsset>("level");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(level.isDone());
  gClock.frameCount += 1;
  EXPECT_TRUE(level.isDone());
  ASSERT_NE(level.asset(), nullptr);
  EXPECT_EQ(level.asset()->figures, 7);
}

TEST(Resources, ReadingAnUnfinishedRequestFinishesIt) {
  TempDir dir;
  Write(dir.path() / "slow.json", "{}");
  Write(dir.path() / "level.json", R"({"figures":3})");
  std::promise<void> opener;
  Gate gate{{}, opener.get_future().share()};
  g_gate = &gate;

  ClockedResources resources(dir.path());
  auto slow = resources.LoadAsync<SlowAsset>("slow");
  gate.entered.get_future().wait();  // the worker is inside the slow load
  auto queued = resources.LoadAsync<LevelAsset>("level");
  EXPECT_FALSE(slow.isDone());
  EXPECT_FALSE(queued.isDone());

  // Queued behind the slow one: reading it loads it here and now.
  ASSERT_NE(queued.asset(), nullptr);
  EXPECT_TRUE(queued.isDone());
  EXPECT_EQ(queued.asset()->figures, 3);
  EXPECT_EQ(queued.asset()->decodedOn, std::this_thread::get_id());

  // Running on the worker: reading it waits for the worker to finish.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    opener.set_value();
  });
  EXPECT_NE(slow.asset(), nullptr);
  EXPECT_TRUE(slow.isDone());
  release.join();
  g_gate = nullptr;
}

TEST(Resources, RequestOutlivesTheLoader) {
  TempDir dir;
  Write(dir.path() / "level.json", R"({"figures":5})");
  engine::ResourceRequest<LevelAsset> request;
  EXPECT_TRUE(request.isDone());  // an empty request holds nothing
  EXPECT_EQ(request.asset(), nullptr);
  {
    ClockedResources resources(dir.path());
    request = resources.LoadAsync<LevelAsset>("level");
  }
  ASSERT_NE(request.asset(), nullptr);
  EXPECT_EQ(request.asset()->figures, 5);
}

TEST(Resources, MissingOrMalformedAssetsGiveNullAndOneLogLine) {
  TempDir dir;
  Write(dir.path() / "broken.json", R"({"figures":)");
  Write(dir.path() / "wrong_type.json", R"({"figures":"twelve"})");
  Write(dir.path() / "no_member.json", R"({"count":1})");
  Write(dir.path() / "array.json", "[1,2]");
  Write(dir.path() / "nested.json", "{\"figures\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}");
  Write(dir.path() / "huge.json", "{}");
  std::filesystem::resize_file(dir.path() / "huge.json", Resources::kMaxAssetBytes + 1);
  std::filesystem::create_directory(dir.path() / "folder.json");
  struct Case { const char* path; const char* why; };
  const Case cases[] = {
      {"nested", "nested deeper than 64 levels at line 1, column 75"},
      {"huge", "4194305 bytes"},
      {"absent", "no such asset file"},     {"broken", "line 1, column 12"},
      {"wrong_type", "\"figures\""},        {"no_member", "missing"},
      {"array", ""},                        {"folder", "no such asset file"},
  };
  ClockedResources resources(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LogLines log;
    auto request = resources.LoadAsync<LevelAsset>(c.path);
    ASSERT_TRUE(DoneInTheNextFrame(request));
    EXPECT_EQ(request.asset(), nullptr);
    EXPECT_EQ(request.asset(), nullptr);
    ASSERT_EQ(log.Count(Level::Error), 1);
    EXPECT_NE(log.lines[0].text.find("\"" + std::string(c.path) + "\""), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find(c.why), std::string::npos) << log.lines[0].text;
  }
}

TEST(Resources, PathsMustStayInsideTheRoot) {
  TempDir dir;
  const auto root = dir.path() / "data";
  Write(dir.path() / "secret.json", R"({"figures":666})");
  Write(root / "inside.json", R"({"figures":1})");
  std::filesystem::create_symlink(dir.path() / "secret.json", root / "link.json");
  ClockedResources resources(root);
  EXPECT_NE(resources.Load<LevelAsset>("inside"), nullptr);
  const std::string escapes[] = {"../secret", "a/../../secret", "./inside", (dir.path() / "secret").string(),
                                 "", "a//b", "inside/", "..\\secret", "link"};
  for (const std::string& path : escapes) {
    SCOPED_TRACE(path);
    LogLines log;
    EXPECT_FALSE(path != "link" && resources.Resolve(path).has_value());
    auto request = resources.LoadAsync<LevelAsset>(path);
    EXPECT_EQ(request.asset(), nullptr);
    EXPECT_EQ(log.Count(Level::Error), 1);
  }
}

}  // namespace
