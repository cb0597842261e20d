// An entity's component slots and bit set.
#include "game/ecs/entity.hpp"

#include <stdexcept>
#include <typeinfo>

namespace Mallow {

// Keeps an entity's component slots and bit set in step, both laid out by the registry's type ids,
// which is why the arrays can only be sized once the registry is filled.
Entity::Entity() {
  if (!ECSDefinition::initialized()) {
    throw std::logic_error("Entity built before ECSDefinition::Init(): its arrays would have no slots");
  }
  components.assign(static_cast<std::size_t>(ECSDefinition::TypeNumbers()), nullptr);
  groupIds.assign(static_cast<std::size_t>(ECSDefinition::groupNumbers()), 0);
}

void Entity::AddComponent(IComponent* component) {
  const std::type_index type = typeid(*component);
  // An unregistered type throws from the look-up, before slot or bit changes.
  components[static_cast<std::size_t>(ECSDefinition::GetComponentId(type))] = component;
  bits |= ECSDefinition::GetComponentBit(type);
}

void Entity::RemoveComponent(IComponent* component) {
  const std::type_index type = typeid(*component);
  bits &= ~ECSDefinition::GetComponentBit(type);
  // Only the pointer is dropped; the component object is not freed here.
  components[static_cast<std::size_t>(ECSDefinition::GetComponentId(type))] = nullptr;
}

bool Entity::HasComponents(std::initializer_list<std::type_index> types) const {
  std::int64_t target = 0;
  // Merging first leaves one comparison: ids 0 and 3 give mask 9.
  for (const std::type_index& t : types) target |= ECSDefinition::GetComponentBit(t);
  return HasComponents(target);
}

}  // namespace Mallow
