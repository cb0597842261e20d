// PoolSystem: reuse of free entities per template, copies when all are in use.
#include "game/services/pool_system.hpp"

#include "engine/scene/scene_object.hpp"
#include "game/ecs/entity.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_function.hpp"

namespace Mallow {

namespace {

// The entity component that built `entity` on its scene object.
const EntityComponent* SourceOf(const Entity& entity) {
  for (const EntityComponent* c : entity.gameObject->GetBehaviours<EntityComponent>())
    if (c->owner == &entity) return c;
  return nullptr;
}

}  // namespace

void PoolSystem::SetupEvents() {
  gameFunction->onSpawnEntityFromPool = [this](const EntityComponent* prefab) { return OnSpawnEntityFromPool(prefab); };
  Subscribe(gameEvent->onRemovedEntity, [this](Entity* entity) { OnRemovedEntity(entity); });
}

Entity* PoolSystem::OnSpawnEntityFromPool(const EntityComponent* prefab) {
  auto found = pool.find(prefab);
  if (found == pool.end()) {
    Entity* entity = GameFunction::DefaultSpawnEntity(prefab);
    if (entity) pool.emplace(prefab, std::vector<Entity*>{entity});
    return entity;
  }
  std::vector<Entity*>& list = found->second;
  for (Entity* entity : list) {
    if (!entity->gameObject->activeSelf()) {
      entity->gameObject->SetActive(true);
      return entity;
    }
  }
  // All in use: copy an instance rather than the template, as the instances are what play.
  Entity* entity = GameFunction::DefaultSpawnEntity(SourceOf(*list.front()));
  if (entity) list.push_back(entity);
  return entity;
}

void PoolSystem::OnRemovedEntity(Entity* entity) { entity->gameObject->SetActive(false); }

}  // namespace Mallow
