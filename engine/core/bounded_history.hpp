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
    MakeRoom(false);
    items_.push_back(std::move(record));
  }
  // Adds a record assigned from `value`, into the storage of a dropped record where one is
  // kept: a history of strings that has once filled up records text without allocating.
  template <class U>
  void AddFrom(const U& value) {
    MakeRoom(true);
    if (spare_.empty()) {
      items_.emplace_back(value);
      return;
    }
    T& reused = spare_.back();
    reused = value;
    items_.push_back(std::move(reused));
    spare_.pop_back();
  }
  void Clear() {
    items_.clear();
    spare_.clear();
    dropped_ = 0;
  }

  // The records kept, oldest first: at most limit(), the latest among all added.
  const std::vector<T>& items() const { return items_; }
  // The record added last (there must be one), for its owner to adjust in place.
  T& latest() { return items_.back(); }
  // How many older records were dropped to stay within the limit since the last Clear.
  std::size_t dropped() const { return dropped_; }
  std::size_t limit() const { return limit_; }

 private:
  // Drops the older half once the limit is reached; `keepSpares` keeps the dropped records for
  // AddFrom to reuse (a history only added to by value keeps none).
  void MakeRoom(bool keepSpares) {
    if (items_.size() < limit_) return;
    const std::size_t drop = items_.size() - limit_ / 2;
    for (std::size_t i = 0; keepSpares && i < drop && spare_.size() < limit_ / 2; ++i)
      spare_.push_back(std::move(items_[i]));
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
  }

  std::vector<T> items_;
  std::vector<T> spare_;  // dropped records whose storage AddFrom reuses (at most limit / 2)
  std::size_t limit_;
  std::size_t dropped_ = 0;
};

}  // namespace engine
