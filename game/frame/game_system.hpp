// A game system: one concern of the game's logic. It subscribes its handlers in SetupEvents and
// reaches the shared objects through the references the scheduler gives it; it never holds
// another system. The update interfaces say which per-frame steps the scheduler runs for it.
//
// It subscribes through Subscribe, to a bus event or to a UI binding alike, and the handlers
// it subscribed are taken out again when it is destroyed (or when it calls
// DropSubscriptions): a button or event that outlives the system never calls into it.
//
//   class LifeTimeSystem : public AGameSystem, public IUpdateSystem {
//     void SetupEvents() override { Subscribe(gameEvent->onGameStarted, [this] { started = true; }); }
//     void OnUpdate(float deltaTime) override;
//   };
#pragma once

#include <utility>

#include "engine/core/multicast.hpp"
#include "engine/scene/runtime.hpp"

namespace Mallow {

class MasterSystem;
class GameEvent;
class GameFunction;
class EntityManager;
struct GameStat;

class AGameSystem {
 public:
  virtual ~AGameSystem() = default;
  AGameSystem(const AGameSystem&) = delete;
  AGameSystem& operator=(const AGameSystem&) = delete;

  // Set by the scheduler's constructor.
  MasterSystem* masterSystem = nullptr;
  GameEvent* gameEvent = nullptr;
  GameFunction* gameFunction = nullptr;
  EntityManager* entityManager = nullptr;
  GameStat* gameStat = nullptr;
  // The run the system belongs to, for its services: the scheduler's; until a scheduler takes
  // it, the run that was current when it was made.
  engine::Runtime* runtime = nullptr;

  virtual void SetupEvents() {}
  virtual void OnDestroy() {}

  // Takes out every handler this system subscribed.
  void DropSubscriptions() { subscriptions_.Clear(); }
  std::size_t subscriptionCount() const { return subscriptions_.size(); }

 protected:
  AGameSystem() : runtime(engine::Runtime::CurrentOrNull()) {}

  // Appends `handler` to `list` (an Event of the bus, or an engine::Multicast such as a
  // button's onClick) for as long as this system lives.
  template <class List, class Handler>
  void Subscribe(List& list, Handler&& handler) {
    subscriptions_ += list.Subscribe(std::forward<Handler>(handler));
  }

 private:
  engine::SubscriptionSet subscriptions_;
};

// Every frame, in schedule order.
class IUpdateSystem {
 public:
  virtual ~IUpdateSystem() = default;
  virtual void OnUpdate(float deltaTime) = 0;
};

// Every frame before the updates: StartPreUpdate, then OnPreUpdate until IsFinishedPreUpdate.
class IPreUpdateSystem {
 public:
  virtual ~IPreUpdateSystem() = default;
  virtual void StartPreUpdate() = 0;
  virtual void OnPreUpdate(float deltaTime) = 0;
  virtual bool IsFinishedPreUpdate() = 0;
};

// Every frame after the updates: StarPostUpdate, then OnPostUpdate until IsFinishedPostUpdate.
class IPostUpdateSystem {
 public:
  virtual ~IPostUpdateSystem() = default;
  virtual void StarPostUpdate() = 0;
  virtual void OnPostUpdate(float deltaTime) = 0;
  virtual bool IsFinishedPostUpdate() = 0;
};

// Declared for systems that want a late step; the scheduler does not run it.
class ILateUpdateSystem {
 public:
  virtual ~ILateUpdateSystem() = default;
  virtual void OnLateUpdate(float deltaTime) = 0;
};

}  // namespace Mallow
