// Memory for components: one arena for every component type, carved in the order components are
// made. An entity's components are made one after another (its authored list, cloned from a
// template), so they lie side by side, and entities made one after another follow each other:
// a walk over a group reads an entity's components from one or two neighbouring cache lines,
// whatever order the entities were filed in. Freed slots are kept on a free list per size and
// reused last-freed-first by the next component of that size. In an AddressSanitizer build a
// free slot is poisoned, so a pointer kept to a deleted component is caught when it is used.
// Main thread only, like the rest of the entity framework.
#pragma once

#include <cstddef>

namespace Mallow {

class ComponentArena {
 public:
  // Slots are whole multiples of kGrain bytes and aligned to it.
  static constexpr std::size_t kGrain = 8;
  // Larger components are not carved from the arena.
  static constexpr std::size_t kLargest = 1024;

  // A slot of at least `size` bytes (0 < size <= kLargest).
  static void* Allocate(std::size_t size);
  // Gives back a slot from Allocate with the same size.
  static void Deallocate(void* p, std::size_t size) noexcept;

  // Slots of the given size waiting on the free list.
  static std::size_t available(std::size_t size);
};

}  // namespace Mallow
