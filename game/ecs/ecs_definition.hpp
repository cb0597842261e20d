// The process-wide registry of the entity framework: every component type's id (its slot in an
// entity's component array) and bit, every concrete group type's slot (its chunk in the entity
// store). Filled once by Init() from explicit lists, before the first entity or store is built.
#pragma once

#include <cstdint>
#include <string_view>
#include <typeindex>

#include "game/ecs/type_name.hpp"

namespace Mallow {

class ComponentTypeTable;
class GroupTypeTable;

namespace detail {
// Per-type copies of the registry's answers, so that a typed look-up is one load.
template <class T>
inline int componentIdOf = -1;
template <class T>
inline int groupSlotOf = -1;

[[noreturn]] void ThrowNotRegistered(std::string_view kind, std::string_view type);
}  // namespace detail

class ECSDefinition {
 public:
  ECSDefinition() = delete;

  // Registers the game's component and group types in their fixed order; later calls return at
  // once. Throws std::length_error if more than 64 component types are listed.
  static void Init();
  static bool initialized() { return initialized_; }

  static int TypeNumbers() { return typeNumbers_; }
  static int groupNumbers() { return groupNumbers_; }

  // Look-ups; a type that is not registered throws std::out_of_range naming it.
  template <class T>
  static int GetComponentId() {
    const int id = detail::componentIdOf<T>;
    if (id < 0) [[unlikely]] detail::ThrowNotRegistered("component", TypeName<T>());
    return id;
  }
  static int GetComponentId(std::type_index type);

  template <class T>
  static std::int64_t GetComponentBit() {
    return static_cast<std::int64_t>(std::uint64_t{1} << GetComponentId<T>());
  }
  static std::int64_t GetComponentBit(std::type_index type);

  template <class T>
  static int GetComponentGroupIDSlot() {
    const int slot = detail::groupSlotOf<T>;
    if (slot < 0) [[unlikely]] detail::ThrowNotRegistered("component group", TypeName<T>());
    return slot;
  }
  static int GetComponentGroupIDSlot(std::type_index type);

  // The tables themselves: names by id, and the group types with their chunk factories.
  static const ComponentTypeTable& componentTypes();
  static const GroupTypeTable& groupTypes();

 private:
  static void SetupEntityIDTables();
  static void SetupComponentGroup();
  template <class T>
  static void RegisterComponent();
  template <class G>
  static void RegisterGroup();

  static inline bool initialized_ = false;
  static inline int typeNumbers_ = 0;
  static inline int groupNumbers_ = 0;
};

}  // namespace Mallow
