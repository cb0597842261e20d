// Group type slots and chunk factories.
#include "game/ecs/group_type_table.hpp"

#include <stdexcept>

namespace Mallow {

// Numbers group types in the order they are added, keeping a map from type to slot for look-ups
// and a list of entries with their chunk factories.
int GroupTypeTable::Add(std::type_index type, std::string_view name,
                        std::unique_ptr<ComponentChunk> (*makeChunk)(int)) {
  if (slots_.count(type)) {
    throw std::logic_error("ECSDefinition: component group type " + std::string(name) + " is registered twice");
  }
  // Taken before the push, so a slot is also its entry's index.
  const int slot = size();
  slots_.emplace(type, slot);
  entries_.push_back(GroupTypeEntry{type, std::string(name), slot, makeChunk});
  return slot;
}

int GroupTypeTable::Slot(std::type_index type) const {
  auto it = slots_.find(type);
  if (it == slots_.end()) {
    throw std::out_of_range("ECSDefinition: " + ReadableTypeName(type) + " is not a registered component group type");
  }
  return it->second;
}

void GroupTypeTable::Clear() {
  // A type left here would be refused as a repeat.
  slots_.clear();
  entries_.clear();
}

}  // namespace Mallow
