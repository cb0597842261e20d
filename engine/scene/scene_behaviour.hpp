// A script object attached to a scene object: the engine calls it through its lifecycle
// (awake, enable, start, update, disable, destroy), on physics contacts, and runs its routines.
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/clone_map.hpp"
#include "engine/scene/routine.hpp"

namespace engine {

class Runtime;
class SceneObject;
class Transform;
struct Time;
class Screen;
class Collider;   // engine/physics
struct Collision;  // engine/physics

class SceneBehaviour {
 public:
  SceneBehaviour() = default;
  // A copy takes the authored state (fields, enabled flag), never the engine's bookkeeping.
  SceneBehaviour(const SceneBehaviour& other) : enabled_(other.enabled_) {}
  SceneBehaviour& operator=(const SceneBehaviour&) = delete;
  virtual ~SceneBehaviour();

  SceneObject* sceneObject() const { return owner_; }
  // The run of its scene object's scene; null while that object is detached. A live behaviour
  // (enabled, its object active) always has one.
  Runtime* runtime() const;
  // The clock of its run (the current run's while its object is detached; a clock at zero
  // when there is no run at all).
  const Time& time() const;
  // The screen of its run, found the same way (a default screen when there is no run).
  const Screen& screen() const;
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its scene object active in the hierarchy.
  bool isActiveAndEnabled() const { return live_; }

  // Starts a routine owned by this behaviour: it runs at once up to its first wait, then one
  // step per frame. It pauses while the scene object is inactive and ends with the behaviour.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Lifecycle, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The application was paused (sent to the background, minimised: true) or resumed (false).
  // While it is paused no frame runs, so no game time passes.
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Physics callbacks, after a step and before the updates.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

  // Template copies: a new behaviour of the same type with the same authored fields.
  virtual std::unique_ptr<SceneBehaviour> CloneBehaviour() const = 0;
  // Whether the engine must call Update each frame. Asked once, when the behaviour becomes
  // live; the Behaviour<T> helper answers from whether T declares an Update of its own.
  virtual bool HasUpdate() const { return true; }
  // After a whole subtree is copied: point references into the subtree at the copies.
  virtual void OnCloned(const CloneMap& /*map*/) {}

 private:
  friend class SceneObject;
  friend class Runtime;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  int updateSlot_ = -1;   // index in the runtime's update list, or -1
  int startSlot_ = -1;    // index in the runtime's start list, or -1
  int destroySlot_ = -1;  // index in the runtime's destroy queue, or -1
};

// CRTP helper: gives a behaviour its copy operation from its copy constructor, and tells the
// engine whether it needs an Update call each frame: only types that declare an Update (or
// inherit one from a base other than SceneBehaviour) join the update list. A type derived from
// Derived without the helper is always updated, since its Update cannot be seen from here.
template <class Derived, class Base = SceneBehaviour>
class Behaviour : public Base {
 public:
  using Base::Base;
  std::unique_ptr<SceneBehaviour> CloneBehaviour() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  bool HasUpdate() const override {
    if (typeid(*this) != typeid(Derived)) return true;
    return !std::is_same_v<decltype(&Derived::Update), void (SceneBehaviour::*)()>;
  }
};

}  // namespace engine
