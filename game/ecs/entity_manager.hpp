// The entity store of a stage: one chunk per group type, filled and emptied through the event
// bus. It subscribes to onSpawnedEntity and onRemovedEntity when it is built, before any
// system, so an announced entity is filed before any system hears of it and a removed one is
// unfiled before any system reacts. Walks and queries are typed by group:
//
//   entityManager->Foreach<LifeTimeGroup>([this](LifeTimeGroup& g, float dt) { Tick(g, dt); },
//                                         deltaTime);
#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "game/ecs/component_chunk.hpp"
#include "game/ecs/ecs_definition.hpp"

namespace Mallow {

class GameEvent;

class EntityManager {
 public:
  // One chunk per registered group type (ECSDefinition::Init() must have run); subscribes
  // AddEntity to onSpawnedEntity, then RemoveEntity to onRemovedEntity.
  explicit EntityManager(GameEvent& gameEvent);
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;
  ~EntityManager();

  // Files (unfiles) the entity in every chunk, in slot order. Throw std::invalid_argument for
  // a null entity.
  void AddEntity(Entity* entity);
  void RemoveEntity(Entity* entity);
  // Drops every record of every chunk; the store is not used afterwards.
  void OnDestroy();
  // Makes room in every chunk for all of `entities` to be filed on top of what is filed now, so
  // that filing them (each once) allocates nothing: for entities made ahead of their use.
  void ReserveRoomFor(std::span<Entity* const> entities);

  // Queries on group type T.
  template <class T>
  int GetEntityNumbers() {
    return Chunk<T>().GetEntityNumbers();
  }
  // callback(T& record, extra...) for every active record of T (a walk, see ComponentChunk).
  template <class T, class F, class... Extra>
  void Foreach(F&& callback, const Extra&... extra) {
    Chunk<T>().Iterate(std::forward<F>(callback), extra...);
  }
  template <class T>
  Entity* GetFirst() {
    return Chunk<T>().GetFirstEntity();
  }
  template <class T>
  std::vector<Entity*> GetEntitiesCloseToPoint(const engine::Vec3& position, float distance) {
    return Chunk<T>().GetEntityCloseToPoint(position, distance);
  }
  template <class T>
  Entity* GetClosestEntityToPoint(const engine::Vec3& position) {
    return Chunk<T>().GetClosestEntityToPoint(position);
  }
  template <class T, class F>
  Entity* GetClosestEntityToPointAndFlag(F&& function, const engine::Vec3& position, bool flag) {
    return Chunk<T>().GetClosestEntityToPoint2(std::forward<F>(function), position, flag);
  }
  template <class T, class F>
  int Check(F&& function) {
    return Chunk<T>().Check(std::forward<F>(function));
  }

  int groupNumbers() const { return groupNumbers_; }
  ComponentChunk& chunk(int slot) { return *componentChunks_[static_cast<std::size_t>(slot)]; }

 private:
  template <class T>
  ComponentChunkOf<T>& Chunk() {
    // Built from the registry's own list, so the chunk at T's slot holds T records.
    return static_cast<ComponentChunkOf<T>&>(
        *componentChunks_[static_cast<std::size_t>(ECSDefinition::GetComponentGroupIDSlot<T>())]);
  }

  std::vector<std::unique_ptr<ComponentChunk>> componentChunks_;
  int groupNumbers_ = 0;
};

}  // namespace Mallow
