// Group type slots: one per concrete group type, from 0 in registration order, each with the
// factory of its chunk, so that the entity store and the registry share one list.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "game/ecs/component_chunk.hpp"
#include "game/ecs/type_name.hpp"

namespace Mallow {

struct GroupTypeEntry {
  std::type_index type;
  std::string name;
  int slot;
  std::unique_ptr<ComponentChunk> (*makeChunk)(int slot);
};

class GroupTypeTable {
 public:
  // Gives G the next slot; std::logic_error if G is registered already.
  template <class G>
  int Add() {
    static_assert(std::is_base_of_v<ComponentGroup<>, G> && !std::is_abstract_v<G> &&
                      std::is_default_constructible_v<G>,
                  "a group type is a concrete ComponentGroup with a parameterless constructor");
    return Add(typeid(G), TypeName<G>(), [](int slot) -> std::unique_ptr<ComponentChunk> {
      return std::make_unique<ComponentChunkOf<G>>(slot);
    });
  }
  int Add(std::type_index type, std::string_view name, std::unique_ptr<ComponentChunk> (*makeChunk)(int));

  // Throws std::out_of_range (naming the type) for a type that is not registered.
  int Slot(std::type_index type) const;
  bool Contains(std::type_index type) const { return slots_.count(type) != 0; }

  int size() const { return static_cast<int>(entries_.size()); }
  const std::vector<GroupTypeEntry>& entries() const { return entries_; }
  void Clear();

 private:
  std::unordered_map<std::type_index, int> slots_;
  std::vector<GroupTypeEntry> entries_;
};

}  // namespace Mallow
