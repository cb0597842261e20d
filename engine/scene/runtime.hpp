// The engine's state of one run: scenes, routines, the behaviours to start and update, the
// engine modules (physics, input, UI...) registered as services, and the per-run state that
// modules keep here (their live lists, say). Two runtimes in one process share none of it; a
// scene object reaches its own through its scene. One is current at a time, for code that has
// no object to ask.
#pragma once

#include <cstddef>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/routine_scheduler.hpp"
#include "engine/scene/scene_manager.hpp"

namespace engine {

class SceneBehaviour;
class SceneObject;

namespace detail {
std::size_t NewRunStateId();
// One small number per type kept with State<T>: an index into the runtime's table, so that
// reaching a module's state costs no hash lookup.
template <class T>
std::size_t RunStateId() {
  static const std::size_t id = NewRunStateId();
  return id;
}
}  // namespace detail

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this run. Creating a runtime makes it current; destroying it clears that.
  static Runtime& Current();
  static Runtime* CurrentOrNull();

  // This run's clock, advanced by its frame loop.
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // The screen this run draws to, set by its driver (or a test).
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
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

  // State that a module keeps per run (its live lists, the active render target...): made
  // (value-initialised) on first use, owned by the runtime, destroyed with it after its scenes.
  template <class T>
  T& State() {
    const std::size_t id = detail::RunStateId<T>();
    if (id >= states_.size()) states_.resize(id + 1);
    if (!states_[id]) states_[id] = std::make_unique<Held<T>>();
    return static_cast<Held<T>&>(*states_[id]).value;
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

  struct HeldBase {
    virtual ~HeldBase() = default;
  };
  template <class T>
  struct Held final : HeldBase {
    T value{};
  };

  // Declared first, so destroyed last: behaviours leaving at their scenes' end still find it.
  std::vector<std::unique_ptr<HeldBase>> states_;
  Time time_;
  Screen screen_;
  RoutineScheduler routines_{&time_};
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
