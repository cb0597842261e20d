// The entity store: its chunks and its two subscriptions.
#include "game/ecs/entity_manager.hpp"

#include <algorithm>
#include <stdexcept>

#include "game/ecs/group_type_table.hpp"
#include "game/events/game_event.hpp"

namespace Mallow {

// Files entities in one chunk per group type, driven by two event handlers. The constructor places
// every chunk at its registry slot before it subscribes, so a raised event finds no empty slot.
// Adding and removing then pass the entity to each chunk in turn.
EntityManager::EntityManager(GameEvent& gameEvent) {
  if (!ECSDefinition::initialized()) {
    throw std::logic_error("EntityManager built before ECSDefinition::Init(): it would have no chunks");
  }
  groupNumbers_ = ECSDefinition::groupNumbers();
  componentChunks_.resize(static_cast<std::size_t>(groupNumbers_));
  for (const GroupTypeEntry& g : ECSDefinition::groupTypes().entries())
    componentChunks_[static_cast<std::size_t>(g.slot)] = g.makeChunk(g.slot);
  // Both handlers capture this, so the store must still exist whenever either event is raised.
  gameEvent.onSpawnedEntity += [this](Entity* e) { AddEntity(e); };
  gameEvent.onRemovedEntity += [this](Entity* e) { RemoveEntity(e); };
}

EntityManager::~EntityManager() = default;

void EntityManager::AddEntity(Entity* entity) {
  if (!entity) throw std::invalid_argument("EntityManager: onSpawnedEntity raised without an entity");
  for (auto& c : componentChunks_) c->AddEntity(*entity);
}

void EntityManager::RemoveEntity(Entity* entity) {
  if (!entity) throw std::invalid_argument("EntityManager: onRemovedEntity raised without an entity");
  for (auto& c : componentChunks_) c->RemoveEntity(*entity);
}

void EntityManager::ReserveRoomFor(std::span<Entity* const> entities) {
  for (auto& c : componentChunks_) {
    // Null entries are skipped, and an entity listed twice counts twice.
    std::size_t coming = 0;
    for (const Entity* e : entities)
      if (e && c->IsTarget(*e)) ++coming;
    if (coming == 0) continue;
    // Freed records are reused first, so the filed ones plus those coming is the most needed.
    const auto filed = static_cast<std::size_t>(c->GetEntityNumbers());
    // With 40 records made and 25 filed, 10 coming need 35, so 40 is asked for; 30 coming ask for
    // 55.
    c->Reserve(std::max(static_cast<std::size_t>(c->recordCount()), filed + coming));
  }
}

void EntityManager::OnDestroy() {
  for (auto& c : componentChunks_) c->OnDestroy();
}

}  // namespace Mallow
