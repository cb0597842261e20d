// The latest records of something a stand-in does, for tests and tools to look at, in bounded
// memory: a game that runs for hours records as much as one that ran a minute.
//
//   BoundedHistory<std::string> calls{512};
//   calls.Add("Init");
//   for (const std::string& c : calls.items()) ...   // oldest first
//
// Once `limit` records are held, adding one first drops the older half, so adding stays cheap
// (amortised constant) and the records are always one contiguous vector in order.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class BoundedHistory {
 public:
  static constexpr std::size_t kDefaultLimit = 1024;

  explicit BoundedHistory(std::size_t limit = kDefaultLimit) : limit_(limit < 2 ? 2 : limit) {}

  void Add(T record) {
    if (items_.size() >= limit_) {
      const std::size_t drop = items_.size() - limit_ / 2;
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(drop));
      dropped_ += drop;
    }
    items_.push_back(std::move(record));
  }
  void Clear() {
    items_.clear();
    dropped_ = 0;
  }

  // The records kept, oldest first: at most limit(), the latest among all added.
  const std::vector<T>& items() const { return items_; }
  // How many older records were dropped to stay within the limit since the last Clear.
  std::size_t dropped() const { return dropped_; }
  std::size_t limit() const { return limit_; }

 private:
  std::vector<T> items_;
  std::size_t limit_;
  std::size_t dropped_ = 0;
};

}  // namespace engine
