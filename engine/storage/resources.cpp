// Resources: resource paths checked against the root, a worker thread that reads, parses and
// decodes asset files, and the hand-over of each outcome to the main thread.
#include "engine/storage/resources.hpp"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace detail {

enum Phase : int { kQueued, kRunning, kDone };

struct ResourceLoad {
  using Decoder = std::shared_ptr<const void> (*)(const json::Object&, std::string*);

  std::string path;            // the resource path as asked for
  std::filesystem::path file;  // the file it names; empty when the path was rejected
  std::filesystem::path root;
  Decoder decode = nullptr;

  const Time* clock = nullptr;    // the frame clock of the request (null: none)
  std::int64_t requestFrame = 0;  // its frame count when it was asked for
  bool taken = false;             // main thread only: the result was read

  std::atomic<int> phase{kQueued};
  std::mutex mutex;  // with `finished`, lets a waiter sleep until the worker is done
  std::condition_variable finished;
  // Written by whoever runs the load, before `phase` turns kDone; read only after that.
  std::shared_ptr<const void> asset;
  std::string error;
  bool reported = false;  // main thread only
};

namespace {

std::string ReadFile(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  if (const std::uintmax_t bytes = std::filesystem::file_size(file, ec); !ec && bytes > Resources::kMaxAssetBytes) {
    *error = std::to_string(bytes) + " bytes, more than a data asset may have (" +
             std::to_string(Resources::kMaxAssetBytes) + ")";
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot open the file";
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) *error = "cannot read the file";
  return std::move(text).str();
}

// The whole of one load: runs on the worker, or on a thread that needs the result now.
void Run(ResourceLoad& load) {
  std::string error;
  std::shared_ptr<const void> asset;
  std::error_code ec;
  if (load.file.empty()) {
    error = load.error;  // rejected when requested
  } else if (!std::filesystem::is_regular_file(load.file, ec)) {
    error = "no such asset file";
  } else {
    // A link inside the root must not lead out of it.
    const auto real = std::filesystem::canonical(load.file, ec);
    const auto realRoot = std::filesystem::canonical(load.root, ec);
    const auto rel = real.lexically_relative(realRoot);
    if (ec || rel.empty() || *rel.begin() == "..") {
      error = "the file lies outside the resource folder";
    } else if (std::string text = ReadFile(load.file, &error); error.empty()) {
      try {
        if (const std::optional<json::Object> data = json::Parse(text, &error)) {
          asset = load.decode(*data, &error);
          if (!asset && error.empty()) error = "the data does not fit the asset type";
        }
      } catch (const std::exception& e) {  // a decoder that let nlohmann throw
        asset = nullptr;
        error = e.what();
      }
    }
  }
  {
    std::lock_guard lock(load.mutex);
    load.asset = std::move(asset);
    load.error = std::move(error);
    load.phase.store(kDone, std::memory_order_release);
  }
  load.finished.notify_all();
}

// Runs the load here unless another thread already took it; then waits for it to finish.
void Finish(ResourceLoad& load) {
  int expected = kQueued;
  if (load.phase.compare_exchange_strong(expected, kRunning, std::memory_order_acquire)) {
    Run(load);
    return;
  }
  std::unique_lock lock(load.mutex);
  load.finished.wait(lock, [&] { return load.phase.load(std::memory_order_acquire) == kDone; });
}

}  // namespace

bool LoadIsDone(ResourceLoad& load) {
  if (load.taken) return true;
  if (load.clock && load.clock->frameCount <= load.requestFrame) return false;  // never in the request's own frame
  if (load.phase.load(std::memory_order_acquire) != kDone) Finish(load);  // a late worker: wait
  return true;
}

std::shared_ptr<const void> LoadResult(ResourceLoad& load) {
  if (load.phase.load(std::memory_order_acquire) != kDone) Finish(load);
  load.taken = true;
  if (!load.asset && !load.reported) {
    load.reported = true;
    log::Error("resources: cannot load \"" + load.path + "\"" +
               (load.file.empty() ? std::string() : " (" + load.file.string() + ")") + ": " + load.error);
  }
  return load.asset;
}

const std::string& LoadPath(const ResourceLoad& load) { return load.path; }

}  // namespace detail

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

Resources::~Resources() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  // Loads still queued stay runnable: a request that outlives us finishes them when read.
}

std::filesystem::path Resources::DefaultRoot() {
  const char* source = std::getenv("SINKHOLE_SOURCE_DIR");
  const std::filesystem::path tree = source && source[0] ? source : SINKHOLE_BUILT_FROM_DIR;
  return tree / "content" / "data";
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path, std::string* whyNot) const {
  auto reject = [&](const char* why) -> std::optional<std::filesystem::path> {
    if (whyNot) *whyNot = why;
    return std::nullopt;
  };
  if (path.empty()) return reject("the resource path is empty");
  if (path.front() == '/') return reject("the resource path is absolute");
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return reject("the resource path holds a backslash or a NUL");
  std::filesystem::path relative;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty()) return reject("the resource path has an empty part");
    if (part == "." || part == "..") return reject("the resource path has a \".\" or \"..\" part");
    relative /= std::string(part);
    start = end + 1;
  }
  relative += ".json";
  return root_ / relative;
}

std::shared_ptr<detail::ResourceLoad> Resources::Start(std::string_view path, Decoder decode, bool background) {
  auto load = std::make_shared<detail::ResourceLoad>();
  load->path = std::string(path);
  load->root = root_;
  load->decode = decode;
  load->clock = clock_;
  load->requestFrame = clock_ ? clock_->frameCount : 0;
  if (auto file = Resolve(path, &load->error)) load->file = std::move(*file);
  if (!background || load->file.empty()) {
    detail::Finish(*load);
    return load;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(load);
    if (!worker_.joinable()) worker_ = std::thread(&Resources::WorkerMain, this);
  }
  wake_.notify_one();
  return load;
}

void Resources::WorkerMain() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::shared_ptr<detail::ResourceLoad> load = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    int expected = detail::kQueued;
    if (load->phase.compare_exchange_strong(expected, detail::kRunning, std::memory_order_acquire)) {
      // A test's late worker: it holds the load, so a reader must wait for it.
      if (const auto delay = workerDelay_.load(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      detail::Run(*load);
    }
    load.reset();
    lock.lock();
  }
}

}  // namespace engine
