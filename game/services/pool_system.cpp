// PoolSystem: reuse of free entities per template, copies when all are in use.
#include "game/services/pool_system.hpp"

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "game/ecs/entity.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/ecs/entity_manager.hpp"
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
  gameFunction->onReserveEntities = [this](const EntityComponent* prefab, std::size_t count) { Reserve(prefab, count); };
  gameFunction->onMakeReserved = [this](std::size_t budget) { return MakeReserved(budget); };
  gameFunction->onHoldRemovals = [this](bool hold) { HoldRemovals(hold); };
  gameFunction->onHideRemoved = [this](std::size_t budget) { return HideRemoved(budget); };
}

Entity* PoolSystem::OnSpawnEntityFromPool(const EntityComponent* prefab) {
  HideRemoved(held_.size());
  std::vector<Entity*>& list = pool[prefab];
  for (Entity* entity : list) {
    if (!entity->gameObject->activeSelf()) {
      entity->gameObject->SetActive(true);
      return entity;
    }
  }
  // All in use: copy an instance rather than the template, as the instances are what play.
  Entity* entity = GameFunction::DefaultSpawnEntity(list.empty() ? prefab : SourceOf(*list.front()));
  if (entity) list.push_back(entity);
  return entity;
}

void PoolSystem::OnRemovedEntity(Entity* entity) {
  if (holding_) {
    held_.push_back(entity);
    return;
  }
  entity->gameObject->SetActive(false);
}

void PoolSystem::HoldRemovals(bool hold) { holding_ = hold; }

std::size_t PoolSystem::HideRemoved(std::size_t budget) {
  for (; hidden_ < held_.size() && budget > 0; --budget) held_[hidden_++]->gameObject->SetActive(false);
  if (hidden_ == held_.size()) {
    held_.clear();
    hidden_ = 0;
  }
  return held_.size() - hidden_;
}

void PoolSystem::Reserve(const EntityComponent* prefab, std::size_t count) {
  if (!prefab || count == 0) return;
  for (auto& [wanted, size] : reserved_) {
    if (wanted == prefab) {
      size = std::max(size, count);
      return;
    }
  }
  reserved_.emplace_back(prefab, count);
}

std::size_t PoolSystem::MakeReserved(std::size_t budget) {
  std::size_t done = 0;  // entries complete, from the front
  for (auto& [prefab, size] : reserved_) {
    std::vector<Entity*>& list = pool[prefab];
    while (list.size() < size && budget > 0) {
      // Like the first copy of a template (OnSpawnEntityFromPool), but inactive, so free.
      Entity* entity = GameFunction::InactiveEntityCopy(prefab);
      if (!entity) {  // no scene to hold it: spawning would fail the same way
        size = list.size();
        break;
      }
      list.push_back(entity);
      --budget;
    }
    if (list.size() < size) break;
    ++done;
  }
  reserved_.erase(reserved_.begin(), reserved_.begin() + static_cast<std::ptrdiff_t>(done));
  if (!reserved_.empty()) {
    std::size_t left = 0;
    for (const auto& [prefab, size] : reserved_) left += size - std::min(size, pool[prefab].size());
    return left;
  }
  // Complete: the store gets room to file every free entity at once, so spawning them all
  // allocates nothing there either.
  std::vector<Entity*> free;
  for (const auto& [prefab, list] : pool)
    for (Entity* entity : list)
      if (!entity->gameObject->activeSelf()) free.push_back(entity);
  entityManager->ReserveRoomFor(free);
  return 0;
}

}  // namespace Mallow
