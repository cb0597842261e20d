// A reference from a component to a scene behaviour (a rigid body, an animation controller, a UI
// label) that a template copy remaps into the copy. It stores the behaviour through its engine
// base, so a component header can name a behaviour type it only declares.
//
//   Mallow::BehaviourRef<engine::Rigidbody> rb;   // engine::Rigidbody may be incomplete here
//   rb = body;  rb->SetVelocity(v);               // where engine::Rigidbody is complete
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/scene/clone_map.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace Mallow {

template <class T>
class BehaviourRef {
 public:
  BehaviourRef() = default;
  BehaviourRef(std::nullptr_t) {}
  BehaviourRef(T* behaviour) : p_(Up(behaviour)) {}
  BehaviourRef& operator=(T* behaviour) {
    p_ = Up(behaviour);
    return *this;
  }

  T* get() const { return static_cast<T*>(p_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }

  // The behaviour through its engine base; usable where T is incomplete.
  engine::SceneBehaviour* behaviour() const { return p_; }
  bool empty() const { return p_ == nullptr; }

  void Remap(const engine::CloneMap& map) { p_ = map.Map(p_); }

 private:
  static engine::SceneBehaviour* Up(T* behaviour) {
    static_assert(std::is_base_of_v<engine::SceneBehaviour, T>, "BehaviourRef names a scene behaviour");
    return behaviour;
  }

  engine::SceneBehaviour* p_ = nullptr;
};

}  // namespace Mallow
