// The entity pool: takes over the spawn hook so that every entity spawned from a template is
// kept and handed out again once it has been removed, and hides the scene object of every
// removed entity. A kept entity is free while its scene object is inactive. A reserve asked for
// ahead (before a phase that spawns many) is made as free entities, a few per call, so that the
// spawns themselves copy nothing.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/frame/game_system.hpp"

namespace Mallow {

class Entity;
class EntityComponent;

class PoolSystem : public AGameSystem {
 public:
  // Every entity ever made from each template, in order of creation; never shrinks.
  std::unordered_map<const EntityComponent*, std::vector<Entity*>> pool;

  // Replaces the default spawn hook and hides removed entities.
  void SetupEvents() override;

  // An active entity made from `prefab`: the first free one of its list, else a copy of the
  // list's first instance, else (first request) a copy of the template. Not announced: the
  // caller sets it up and raises onSpawnedEntity.
  Entity* OnSpawnEntityFromPool(const EntityComponent* prefab);
  // Deactivates the entity's scene object, which frees it for reuse; while removals are held,
  // files it to be deactivated by HideRemoved instead.
  void OnRemovedEntity(Entity* entity);
  void HoldRemovals(bool hold);
  // Deactivates up to `budget` of the held removals in the order they were removed; returns how
  // many are left. A spawn from the pool first hides every one left, so that a held entity is
  // never handed out while it still shows.
  std::size_t HideRemoved(std::size_t budget);
  // Keeps at least `count` entities of `prefab` in its list (the larger of two requests holds).
  // Nothing is made here: MakeReserved makes them.
  void Reserve(const EntityComponent* prefab, std::size_t count);
  // Makes up to `budget` of the reserved entities, inactive copies of their template, in the
  // order they were asked for; returns how many are still to be made.
  std::size_t MakeReserved(std::size_t budget);

 private:
  std::vector<std::pair<const EntityComponent*, std::size_t>> reserved_;  // template, list size wanted
  bool holding_ = false;
  std::vector<Entity*> held_;  // removed while holding, still active; [hidden_, end) not yet hidden
  std::size_t hidden_ = 0;
};

}  // namespace Mallow
