// The engine's state of one run: scenes, routines, the behaviours to start and update, and the
// engine modules (physics, input, UI...) registered as services. One is current at a time.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/routine_scheduler.hpp"
#include "engine/scene/scene_manager.hpp"

namespace engine {

class SceneBehaviour;
class SceneObject;

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this run. Creating a runtime makes it current; destroying it clears that.
  static Runtime& Current();
  static Runtime* CurrentOrNull();

  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return routines_; }

  // Frame steps.
  void StartPending();     // Start for behaviours that became live since the last call
  void UpdateBehaviours(); // Update of every live behaviour that has one, in the order they became live
  void EndOfFrame();       // background loads applied, destroyed objects freed

  // The application's pause. The drivers run no frame while it holds; a change is told to every
  // live behaviour (OnApplicationPause), each call guarded like the other callbacks.
  bool paused() const { return paused_; }
  void SetPaused(bool paused);
  // Frees the objects and behaviours destroyed since the last call (OnDestroy for awoken ones).
  // Only what was destroyed is visited: the cost follows the destroyed, not the scene's size.
  void FreeDestroyed();

  // Engine modules register themselves by type; a module that is absent returns null.
  template <class T>
  void SetService(T* service) {
    if (service) services_[typeid(T)] = service;
    else services_.erase(typeid(T));
  }
  template <class T>
  T* GetService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  std::size_t liveBehaviours() const { return liveCount_; }
  // Live behaviours that are updated each frame (those whose type has an Update).
  std::size_t updatedBehaviours() const { return updateList_.size() - holes_; }

 private:
  friend class SceneObject;
  friend class SceneBehaviour;
  void BecameLive(SceneBehaviour* b);
  void BecameDead(SceneBehaviour* b);
  void Compact();
  // The destroy queues. An object or behaviour knows its slot, so leaving a queue (freed
  // with its scene, say) is O(1); the slot is then null.
  void QueueDestroyed(SceneObject* o);
  void QueueDestroyed(SceneBehaviour* b);
  void Unqueue(SceneObject* o);
  void Unqueue(SceneBehaviour* b);

  RoutineScheduler routines_;
  std::unique_ptr<SceneManager> scenes_;
  // Live behaviours with an Update, in the order they became live; a behaviour that leaves
  // leaves a null hole, closed up once per frame (or when half the list is holes).
  std::vector<SceneBehaviour*> updateList_;
  std::vector<SceneBehaviour*> startList_;  // nulls where a behaviour left before its start
  std::size_t holes_ = 0;
  std::size_t liveCount_ = 0;
  int updating_ = 0;
  std::vector<SceneObject*> destroyedObjects_;
  std::vector<SceneBehaviour*> destroyedBehaviours_;
  std::unordered_map<std::type_index, void*> services_;
  Runtime* previous_ = nullptr;
  bool paused_ = false;
};

}  // namespace engine
