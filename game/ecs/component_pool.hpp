// A block pool per component type: the components of one type sit side by side in blocks, so a
// walk over a group reads them as a stream, and a freed slot is reused by the next component.
// Blocks grow geometrically (16, 32, ... up to 1024 slots): a type with one instance costs
// little, a type with thousands gets long runs of neighbours. In an AddressSanitizer build a free
// slot is poisoned, so a pointer kept to a deleted component is caught when it is used.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/poison.hpp"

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
    for (Slot* s = Instance().free_; s; s = NextOf(s)) ++n;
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

  // A free slot's link, read past the slot's poisoning.
  static Slot* NextOf(Slot* s) {
    engine::UnpoisonPooled(&s->next, sizeof(s->next));
    Slot* next = s->next;
    engine::PoisonPooled(&s->next, sizeof(s->next));
    return next;
  }

  void* Take() {
    if (!free_) Grow();
    Slot* s = free_;
    engine::UnpoisonPooled(s, sizeof(Slot));
    free_ = s->next;
    return s->storage;
  }
  void Give(void* p) noexcept {
    Slot* s = static_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
    engine::PoisonPooled(s, sizeof(Slot));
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
    engine::PoisonPooled(block, sizeof(Slot) * size);
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot* free_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace Mallow
