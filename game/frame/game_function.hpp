// The stage's replaceable spawn hooks. The entity pool assigns its own pooled spawn to
// onSpawnEntityFromPool (and its reserve to the two reserve hooks); callers never know which one
// runs. Neither spawn announces the entity: the caller raises onSpawnedEntity when the entity is
// set up.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Mallow {

class Entity;
class EntityComponent;

class GameFunction {
 public:
  using SpawnEntity = std::function<Entity*(const EntityComponent* prefab)>;
  using SpawnGameObject = std::function<engine::SceneObject*(const engine::SceneObject* prefab, engine::Transform* parent)>;

  using ReserveEntities = std::function<void(const EntityComponent* prefab, std::size_t count)>;
  using MakeReserved = std::function<std::size_t(std::size_t budget)>;
  using HoldRemovals = std::function<void(bool hold)>;
  using HideRemoved = std::function<std::size_t(std::size_t budget)>;
  using PlaceWaiting = std::function<std::size_t()>;

  // Installs the two spawn defaults; the reserve hooks start empty (nothing is kept ahead).
  GameFunction();

  SpawnEntity onSpawnEntityFromPool;
  SpawnGameObject onSpawnGameObjectFromPool;
  // Asks for `count` entities of `prefab` to be ready before they are spawned, so that spawning
  // them copies nothing. Nothing is made until onMakeReserved runs.
  ReserveEntities onReserveEntities;
  // Makes up to `budget` of the entities asked for, inactive; returns how many are still to make.
  MakeReserved onMakeReserved;
  // While held (true), a removed entity leaves play as always (it is unfiled at once) but its
  // scene object stays as it is until onHideRemoved hides it: a bulk removal (the field cleared
  // at the collect end) is then spread over frames. Released with false.
  HoldRemovals onHoldRemovals;
  // Hides up to `budget` of the held removals, oldest first; returns how many are still shown.
  HideRemoved onHideRemoved;
  // Places the next batch of the figures the rules decided on but have not placed yet (the
  // enemies of a crowded level, placed over the phase change's fade-in); returns how many are
  // still waiting. The rules install it.
  PlaceWaiting onPlaceWaiting;

  // Asks for a reserve through the hook, when one is installed.
  void Reserve(const EntityComponent* prefab, std::size_t count) const {
    if (onReserveEntities) onReserveEntities(prefab, count);
  }
  // Runs the hook, when one is installed; 0 when there is nothing (more) to make.
  std::size_t MakeReservedEntities(std::size_t budget) const { return onMakeReserved ? onMakeReserved(budget) : 0; }
  // Runs the hooks, when installed.
  void HoldRemovedEntities(bool hold) const {
    if (onHoldRemovals) onHoldRemovals(hold);
  }
  std::size_t HideRemovedEntities(std::size_t budget) const { return onHideRemoved ? onHideRemoved(budget) : 0; }
  std::size_t PlaceWaitingEntities() const { return onPlaceWaiting ? onPlaceWaiting() : 0; }

  // A copy of the template at the root of the active scene, made an entity (ToEntity on the
  // copy's counterpart of `prefab`). Null when there is no active scene to hold the copy.
  static Entity* DefaultSpawnEntity(const EntityComponent* prefab);
  // The same copy made inactive: nothing of it wakes until its scene object is activated, which
  // then runs what a fresh copy's creation runs.
  static Entity* InactiveEntityCopy(const EntityComponent* prefab);
  // A copy of the template under `parent` (at the active scene's root when it is null).
  static engine::SceneObject* DefaultSpawnGameObject(const engine::SceneObject* prefab, engine::Transform* parent);
};

}  // namespace Mallow
