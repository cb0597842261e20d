// A block pool per component type: the components of one type sit side by side in blocks, so a
// walk over a group reads them as a stream, and a freed slot is reused by the next component.
// Blocks grow geometrically (16, 32, ... up to 1024 slots): a type with one instance costs
// little, a type with thousands gets long runs of neighbours.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Mallow {

template <class T>
class ComponentPool {
 public:
  static constexpr std::size_t kFirstBlock = 16;
  static constexpr std::size_t kLargestBlock = 1024;

  static void* Allocate() { return Instance().Take(); }
  static void Deallocate(void* p) noexcept { Instance().Give(p); }

  // Slots made so far and slots free, for tests and statistics.
  static std::size_t capacity() { return Instance().capacity_; }
  static std::size_t available() {
    std::size_t n = 0;
    for (Slot* s = Instance().free_; s; s = s->next) ++n;
    return n;
  }

 private:
  union Slot {
    Slot* next;
    alignas(T) std::byte storage[sizeof(T)];
  };

  // Never destroyed: a component freed during static destruction still finds its pool.
  static ComponentPool& Instance() {
    static ComponentPool* pool = new ComponentPool();
    return *pool;
  }

  void* Take() {
    if (!free_) Grow();
    Slot* s = free_;
    free_ = s->next;
    return s->storage;
  }
  void Give(void* p) noexcept {
    Slot* s = static_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
  }
  void Grow() {
    const std::size_t size = capacity_ == 0 ? kFirstBlock : std::min(capacity_, kLargestBlock);
    blocks_.push_back(std::make_unique<Slot[]>(size));
    capacity_ += size;
    Slot* block = blocks_.back().get();
    // Thread the new slots so that they are handed out in address order.
    for (std::size_t i = size; i-- > 0;) {
      block[i].next = free_;
      free_ = &block[i];
    }
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot* free_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace Mallow
