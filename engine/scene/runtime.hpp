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
  void UpdateBehaviours(); // Update of every live behaviour, in the order they became live
  void EndOfFrame();       // background loads applied, destroyed objects freed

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

  std::size_t liveBehaviours() const;

 private:
  friend class SceneObject;
  friend class SceneBehaviour;
  void BecameLive(SceneBehaviour* b);
  void BecameDead(SceneBehaviour* b);
  void Compact();

  RoutineScheduler routines_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<SceneBehaviour*> updateList_;
  std::vector<SceneBehaviour*> startList_;
  std::size_t holes_ = 0;
  int updating_ = 0;
  std::unordered_map<std::type_index, void*> services_;
  Runtime* previous_ = nullptr;
};

}  // namespace engine
