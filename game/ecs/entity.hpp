// An entity: a scene object plus at most one component of each registered type, with the bit
// set of the types present and, per group slot, the index of its record in that slot's chunk.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <typeindex>
#include <vector>

#include "game/ecs/component.hpp"
#include "game/ecs/ecs_definition.hpp"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Mallow {

class Entity {
 public:
  // Sizes the arrays from the registry; throws std::logic_error before ECSDefinition::Init().
  Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  engine::SceneObject* gameObject = nullptr;
  engine::Transform* transform = nullptr;
  // One slot per component type, by id; null when the component is absent.
  std::vector<IComponent*> components;
  // One entry per group slot: the index of this entity's record in that chunk.
  std::vector<int> groupIds;
  // Bit `id` is set when the component of type id `id` is present.
  std::int64_t bits = 0;

  // The component of type T, or null.
  template <class T>
  T* GetComponent() const {
    return static_cast<T*>(components[static_cast<std::size_t>(ECSDefinition::GetComponentId<T>())]);
  }

  // Puts the component into its type's slot (replacing one already there) and sets its bit.
  void AddComponent(IComponent* component);
  // Clears the component type's bit and slot. The entity store is not told.
  void RemoveComponent(IComponent* component);

  // Every bit of `targetbits` is set.
  bool HasComponents(std::int64_t targetbits) const { return (bits & targetbits) == targetbits; }
  // Every listed type is present; an empty list gives true.
  bool HasComponents(std::initializer_list<std::type_index> types) const;
  template <class... Ts>
  bool HasComponents() const {
    return HasComponents((std::int64_t{0} | ... | ECSDefinition::GetComponentBit<Ts>()));
  }
};

}  // namespace Mallow
