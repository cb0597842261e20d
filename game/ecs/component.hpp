// Components: plain data records of an entity. Each concrete type derives from Component<Self>,
// which allocates it from its type's pool and gives it the copy used when a template is copied.
//
//   struct HealthComponent final : Mallow::Component<HealthComponent> {
//     int hp = 10;
//     engine::Transform* bar = nullptr;
//     void RemapReferences(const engine::CloneMap& map) override { map.Remap(bar); }
//   };
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <new>

#include "engine/scene/clone_map.hpp"
#include "game/ecs/component_arena.hpp"
#include "game/ecs/type_name.hpp"
#include "game/events/event_trace.hpp"

namespace Mallow {

class Entity;

class IComponent {
 public:
  virtual ~IComponent() = default;

  // The entity this component belongs to; set when the entity is built, null on a template.
  Entity* owner = nullptr;

  // A new component of the same type with the same field values and no owner.
  virtual std::unique_ptr<IComponent> Clone() const = 0;
  // After a template copy: point references into the copied subtree at their copies
  // (references outside it stay). Components that hold no scene references keep the default.
  virtual void RemapReferences(const engine::CloneMap& /*map*/) {}

 protected:
  IComponent() = default;
  IComponent(const IComponent&) = default;
  IComponent& operator=(const IComponent&) = default;
};

template <class Derived>
class Component : public IComponent {
 public:
  std::unique_ptr<IComponent> Clone() const override {
    auto copy = std::make_unique<Derived>(static_cast<const Derived&>(*this));
    copy->owner = nullptr;
    return copy;
  }

  // `new Derived` takes a slot of the component arena, next to the component made before it (a
  // larger subclass, or a type the arena cannot align or hold, falls back to the heap).
  static void* operator new(std::size_t size) {
    return InArena(size) ? ComponentArena::Allocate(size) : ::operator new(size);
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    if (InArena(size)) ComponentArena::Deallocate(p, size);
    else ::operator delete(p, size);
  }

 protected:
  Component() = default;
  Component(const Component&) = default;
  Component& operator=(const Component&) = default;

 private:
  static constexpr bool InArena(std::size_t size) {
    return size == sizeof(Derived) && alignof(Derived) <= ComponentArena::kGrain && size <= ComponentArena::kLargest;
  }
};

// The trace form of a component the bus carries: its type as the code spells it
// ("FallItemComponent"), the component and its entity. Found by argument-dependent lookup at
// the raise, through the component's base.
template <class C>
  requires std::derived_from<C, IComponent>
TraceArg ToTraceArg(const C* component) {
  return ObjectTraceArg(TypeName<C>(), component, component ? component->owner : nullptr);
}

}  // namespace Mallow
