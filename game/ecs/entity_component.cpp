// Entities from authored component lists, and the deep copy of those lists.
#include "game/ecs/entity_component.hpp"

#include "engine/scene/scene_object.hpp"

namespace Mallow {

// Builds an entity from an authored component list; the entity points at the list's own objects,
// which the list keeps owning. A copy clones the components but starts with owner null, so its
// first ToEntity() builds a separate entity.
EntityComponent::EntityComponent(const EntityComponent& other) : engine::Behaviour<EntityComponent>(other) {
  components.reserve(other.components.size());
  for (const auto& c : other.components) components.push_back(c->Clone());
}

EntityComponent::~EntityComponent() = default;

Entity* EntityComponent::ToEntity() {
  if (owner) return owner;
  entity_ = std::make_unique<Entity>();
  Entity* entity = entity_.get();
  entity->gameObject = sceneObject();
  entity->transform = sceneObject() ? &sceneObject()->transform() : nullptr;
  owner = entity;
  for (const auto& c : components) {
    // Of two listed components of one type, the later takes the slot.
    entity->AddComponent(c.get());
    c->owner = entity;
  }
  return entity;
}

void EntityComponent::OnCloned(const engine::CloneMap& map) {
  for (const auto& c : components) c->RemapReferences(map);
}

}  // namespace Mallow
