// The scheduler of a stage. It creates the event bus, the spawn hooks and the entity store
// (which subscribes first), wires every system to them and lets each subscribe in list order,
// then runs the systems' per-frame steps in list order: pre-updates, updates, post-updates.
//
// It owns every system it was given for its whole life: RemoveSystem only takes a system out of
// the schedule, and the system goes on handling the events it subscribed to.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_function.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/game_system.hpp"

namespace engine {
class Runtime;
}

namespace Mallow {

class MasterSystem {
 public:
  // Builds the bus, the hooks and the store, then for each system in order: sets its shared
  // references, files it under the update interfaces it implements, calls its SetupEvents.
  // No system may be null. `runtime` is the run the systems belong to (their `runtime`); by
  // default the current one.
  MasterSystem(GameStat* gameStat, std::vector<std::unique_ptr<AGameSystem>> systems,
               engine::Runtime* runtime = nullptr);
  ~MasterSystem();
  MasterSystem(const MasterSystem&) = delete;
  MasterSystem& operator=(const MasterSystem&) = delete;

  // Appends a system to the schedule (and to the updates if it has one). It gets no shared
  // references and no SetupEvents call.
  void AddSystem(std::unique_ptr<AGameSystem> gameSystem);
  // Takes the first occurrence of a system out of the schedule and out of the updates; absent
  // systems change nothing. The system stays alive and subscribed.
  void RemoveSystem(AGameSystem* gameSystem);

  // One frame. Each loop reads its array and count again at every step, so a system added or
  // removed by a handler during the pass changes the rest of that pass. An exception thrown by a
  // system ends the pass: it is logged (once per distinct message, naming the system) and the
  // systems after it are not updated in this frame.
  void OnUpdate(float deltaTime);

  // Calls OnDestroy of every scheduled system, empties the store and drops the bus and hooks.
  // The scheduler is not used afterwards.
  void Destructor();

  GameEvent* gameEvent() const { return gameEvent_.get(); }
  GameFunction* gameFunction() const { return gameFunction_.get(); }
  EntityManager* entityManager() const { return entityManager_.get(); }
  GameStat* gameStat() const { return gameStat_; }

  std::span<AGameSystem* const> systems() const { return systems_; }
  std::span<IUpdateSystem* const> updateSystems() const { return updateSystems_; }
  std::span<IPreUpdateSystem* const> preUpdateSystems() const { return longPreUpdateSystems_; }
  std::span<IPostUpdateSystem* const> postUpdateSystems() const { return longUpdateSystems_; }

 private:
  void DestroyAllSystems();
  // The name of the system behind an update interface pointer.
  std::string NameOf(const void* scheduled) const;

  engine::Runtime* runtime_;

  std::unique_ptr<GameEvent> gameEvent_;
  std::unique_ptr<GameFunction> gameFunction_;
  std::unique_ptr<EntityManager> entityManager_;
  GameStat* gameStat_ = nullptr;

  std::vector<AGameSystem*> systems_;
  std::vector<IPreUpdateSystem*> longPreUpdateSystems_;
  std::vector<IUpdateSystem*> updateSystems_;
  std::vector<IPostUpdateSystem*> longUpdateSystems_;
  int systemsCount_ = 0;
  int updateSystemCount_ = 0;
  int longPreUpdateNumbers_ = 0;
  int longUpdateNumbers_ = 0;

  // Every system given, kept alive for as long as the bus that may call its handlers. Declared
  // last, so the systems go before the store and the bus.
  std::vector<std::unique_ptr<AGameSystem>> owned_;
};

}  // namespace Mallow
