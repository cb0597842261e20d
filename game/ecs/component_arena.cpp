#include "game/ecs/component_arena.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/poison.hpp"

namespace Mallow {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kClasses = ComponentArena::kLargest / ComponentArena::kGrain + 1;

constexpr std::size_t ClassOf(std::size_t size) {
  return (size + ComponentArena::kGrain - 1) / ComponentArena::kGrain;
}

struct FreeSlot {
  FreeSlot* next;
};

class Arena {
 public:
  void* Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (FreeSlot* s = free_[c]) {
      engine::UnpoisonPooled(s, c * ComponentArena::kGrain);
      free_[c] = s->next;
      return s;
    }
    const std::size_t bytes = c * ComponentArena::kGrain;
    if (left_ < bytes) Grow();
    void* p = next_;
    next_ += bytes;
    left_ -= bytes;
    engine::UnpoisonPooled(p, bytes);
    return p;
  }

  void Give(void* p, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    auto* s = static_cast<FreeSlot*>(p);
    s->next = free_[c];
    free_[c] = s;
    engine::PoisonPooled(s, c * ComponentArena::kGrain);
  }

  std::size_t available(std::size_t size) const {
    std::size_t n = 0;
    for (FreeSlot* s = free_[ClassOf(size)]; s; s = NextOf(s)) ++n;
    return n;
  }

 private:
  // A free slot's link, read past the slot's poisoning.
  static FreeSlot* NextOf(FreeSlot* s) {
    engine::UnpoisonPooled(&s->next, sizeof(s->next));
    FreeSlot* next = s->next;
    engine::PoisonPooled(&s->next, sizeof(s->next));
    return next;
  }

  // A new block; the old one's unused tail (smaller than the slot asked for) is left unused.
  void Grow() {
    blocks_.push_back(std::make_unique<std::byte[]>(kBlockBytes));
    next_ = blocks_.back().get();
    left_ = kBlockBytes;
    engine::PoisonPooled(next_, left_);
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
  std::array<FreeSlot*, kClasses> free_{};
};

// Blocks come from the heap, aligned for any type, so every slot is aligned to kGrain.
static_assert(alignof(std::max_align_t) % ComponentArena::kGrain == 0);

// Never destroyed: a component freed during static destruction still finds its arena.
Arena& Instance() {
  static Arena* arena = new Arena();
  return *arena;
}

}  // namespace

void* ComponentArena::Allocate(std::size_t size) { return Instance().Take(size); }
void ComponentArena::Deallocate(void* p, std::size_t size) noexcept { Instance().Give(p, size); }
std::size_t ComponentArena::available(std::size_t size) { return Instance().available(size); }

}  // namespace Mallow
