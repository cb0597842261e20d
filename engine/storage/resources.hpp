// Data assets by resource path, loaded from a root folder on a worker thread.
//
//   struct LevelData {
//     int figures = 0;
//     // Called on the worker thread: must only read `data`.
//     static std::optional<LevelData> Decode(const engine::json::Object& data, std::string* whyNot);
//   };
//   engine::ResourceRequest<LevelData> r = resources.LoadAsync<LevelData>("levels/level_01");
//   ...                                   // from the next frame on: r.isDone() is true
//   const LevelData* level = r.asset();   // waits if the load still runs; null if it failed
//
// A resource path names `<root>/<path>.json`, with '/' between folders; it must stay inside the
// root (no "..", ".", empty parts, backslashes or leading '/'). The worker reads the file, parses
// it and decodes it into the asset type; the main thread takes the outcome without locks once
// the worker's completion flag is set (release, read with acquire). A missing or malformed asset
// gives a null result and an error line in the developer log naming the path, written on the
// main thread when the result is first taken. The app registers its Resources as a runtime service.
// The text is parsed by json::Parse (nesting and object size bounded, syntax errors with line
// and column); a file over kMaxAssetBytes is refused unread.
//
// When a request reads as done does not depend on the worker's timing, so that a seeded run at a
// fixed frame time repeats frame for frame: a background request is never done in the frame it
// was made (the frame count of the clock given by SetClock, the run's), and is always done in
// every later frame, the first test there waiting for the worker if it is late. Without a clock
// a request is done at its first test. Taking the result earlier finishes the load at once.
#pragma once

#include <atomic>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/time.hpp"
#include "engine/storage/json_record.hpp"

namespace engine {

// A type that a data asset file decodes into.
template <class T>
concept DataAsset = requires(const json::Object& data, std::string* whyNot) {
  { T::Decode(data, whyNot) } -> std::same_as<std::optional<T>>;
};

namespace detail {
struct ResourceLoad;
// Done once the result was taken, or in any frame after the request's (finishing it if needed).
bool LoadIsDone(ResourceLoad& load);
// The loaded asset or null, finishing the load first if it still runs; logs a failure once.
std::shared_ptr<const void> LoadResult(ResourceLoad& load);
const std::string& LoadPath(const ResourceLoad& load);
}  // namespace detail

// One background load. Copies share the load. Use it on the thread that made it.
template <DataAsset T>
class ResourceRequest {
 public:
  ResourceRequest() = default;
  explicit ResourceRequest(std::shared_ptr<detail::ResourceLoad> load) : load_(std::move(load)) {}

  // False in the frame of the request; true from the next frame on (the first test waits for the
  // worker if it is late) and once the result was taken, whether it found the asset or not.
  bool isDone() const { return !load_ || detail::LoadIsDone(*load_); }
  // The asset, or null when it is missing or malformed. Finishes the load at once if needed.
  const T* asset() const { return shared().get(); }
  std::shared_ptr<const T> shared() const {
    return load_ ? std::static_pointer_cast<const T>(detail::LoadResult(*load_)) : nullptr;
  }
  const std::string& path() const {
    static const std::string kNone;
    return load_ ? detail::LoadPath(*load_) : kNone;
  }

 private:
  std::shared_ptr<detail::ResourceLoad> load_;
};

class Resources {
 public:
  // A file larger than this is refused before it is read (data assets are small records).
  static constexpr std::uintmax_t kMaxAssetBytes = 4u << 20;

  explicit Resources(std::filesystem::path root = DefaultRoot());
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // content/data of the source tree ($SINKHOLE_SOURCE_DIR when set, else the one built from).
  static std::filesystem::path DefaultRoot();
  const std::filesystem::path& root() const { return root_; }
  // Applies to requests made after the call.
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  // The clock whose frame count times background requests (the runtime's); null for none.
  // Applies to requests made after the call; the clock must outlive them.
  void SetClock(const Time* clock) { clock_ = clock; }
  // For tests of the timing rule: the worker sleeps this long before each load it takes.
  void SetWorkerDelayForTesting(std::chrono::milliseconds delay) { workerDelay_ = delay.count(); }

  // Starts loading the asset at `path` on the worker thread.
  template <DataAsset T>
  ResourceRequest<T> LoadAsync(std::string_view path) {
    return ResourceRequest<T>(Start(path, &DecodeAs<T>, /*background=*/true));
  }
  // Loads the asset at `path` now, on the calling thread; null when missing or malformed.
  template <DataAsset T>
  std::shared_ptr<const T> Load(std::string_view path) {
    return ResourceRequest<T>(Start(path, &DecodeAs<T>, /*background=*/false)).shared();
  }

  // The file a resource path names, or nullopt with `whyNot` for a path that would leave the root.
  std::optional<std::filesystem::path> Resolve(std::string_view path, std::string* whyNot = nullptr) const;

 private:
  using Decoder = std::shared_ptr<const void> (*)(const json::Object&, std::string*);
  template <DataAsset T>
  static std::shared_ptr<const void> DecodeAs(const json::Object& data, std::string* whyNot) {
    std::optional<T> asset = T::Decode(data, whyNot);
    return asset ? std::make_shared<const T>(std::move(*asset)) : nullptr;
  }

  std::shared_ptr<detail::ResourceLoad> Start(std::string_view path, Decoder decode, bool background);
  void WorkerMain();

  std::filesystem::path root_;
  const Time* clock_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<detail::ResourceLoad>> queue_;
  bool stopping_ = false;
  std::atomic<std::chrono::milliseconds::rep> workerDelay_{0};
  std::thread worker_;  // started by the first background load
};

}  // namespace engine
