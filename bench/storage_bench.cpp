// What a save costs the frame that makes it: a durable write of a save-sized record made on the
// frame's thread (SetString, which waits for the disk's fsyncs) against one handed to the
// store's worker (Queue, then the frame's ReportWrites). Only the frame's part is timed; between
// iterations the previous write is left to finish, as the frames between two saves do. max_us is
// the slowest iteration: the frame a save can spoil.
//
// The store lives in $SINKHOLE_BENCH_STORE_DIR, else the system's temporary folder; the label
// says which, and whether it is tmpfs (where an fsync costs nothing, so run it on a disk).
#include <benchmark/benchmark.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/key_value_store.hpp"

namespace {

constexpr long kTmpfsMagic = 0x01021994;

// A folder of its own for one benchmark's store, removed afterwards.
class StoreFolder {
 public:
  StoreFolder() {
    const char* dir = std::getenv("SINKHOLE_BENCH_STORE_DIR");
    const std::filesystem::path base = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    path_ = base / ("sinkhole-bench-store-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    struct statfs fs {};
    tmpfs_ = statfs(path_.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kTmpfsMagic;
  }
  ~StoreFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path store() const { return path_ / "store.db"; }
  std::string label() const { return path_.parent_path().string() + (tmpfs_ ? " (tmpfs: no real fsync)" : " (disk)"); }

 private:
  std::filesystem::path path_;
  bool tmpfs_ = false;
};

// The game's save record, a few dozen bytes of JSON, with a counter so every write differs.
std::string Record(long n) {
  return R"({"stageLevel":)" + std::to_string(n % 1000) + R"(,"scaleLevel":3,"timerLevel":2,"pointLevel":1,"coin":)" +
         std::to_string(n) + "}";
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Times `save(store, record)` once per iteration on a fresh store; `afterwards(store)` runs
// untimed after each (the frames until the next save).
template <class Save, class Afterwards>
void TimeSaves(benchmark::State& state, Save save, Afterwards afterwards) {
  StoreFolder folder;
  engine::KeyValueStore store;
  if (!store.Open(folder.store())) {
    state.SkipWithError(store.lastError().c_str());
    return;
  }
  long n = 0;
  double slowest = 0;
  for (auto _ : state) {
    const std::string record = Record(++n);
    const auto start = std::chrono::steady_clock::now();
    save(store, record);
    const double took = Seconds(start);
    state.SetIterationTime(took);
    slowest = std::max(slowest, took);
    afterwards(store);
  }
  state.counters["max_us"] = slowest * 1e6;
  state.SetLabel(folder.label());
}

void BM_save_on_the_frame_thread(benchmark::State& state) {
  TimeSaves(
      state,
      [&](engine::KeyValueStore& store, const std::string& record) {
        if (!store.SetString("GameSave", record)) state.SkipWithError(store.lastError().c_str());
      },
      [](engine::KeyValueStore&) {});
}
BENCHMARK(BM_save_on_the_frame_thread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_save_queued(benchmark::State& state) {
  TimeSaves(
      state,
      [](engine::KeyValueStore& store, const std::string& record) {
        store.Queue("GameSave", record);
        store.ReportWrites();
      },
      [&](engine::KeyValueStore& store) {
        if (!store.Flush()) state.SkipWithError(store.lastError().c_str());
      });
}
BENCHMARK(BM_save_queued)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
