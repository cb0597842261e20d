// A game system: one concern of the game's logic. It subscribes its handlers in SetupEvents and
// reaches the shared objects through the references the scheduler gives it; it never holds
// another system. The update interfaces say which per-frame steps the scheduler runs for it.
//
//   class LifeTimeSystem : public AGameSystem, public IUpdateSystem {
//     void OnUpdate(float deltaTime) override;
//   };
#pragma once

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

  virtual void SetupEvents() {}
  virtual void OnDestroy() {}

 protected:
  AGameSystem() = default;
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
