// A hook for tools that watch a run's event bus: when the run's trace has an observer, every
// raise of every event of the buses made for that run reports the event's name as the code
// spells it and its arguments, before the handlers run (so nested raises follow the raise that
// caused them). With no observer a raise pays one test of the trace's pointer.
//
//   struct Printer : Mallow::EventObserver {
//     void OnEventRaised(std::string_view name, std::span<const Mallow::TraceArg> args) override;
//   };
//   Printer p;  Mallow::EventTrace::Of(runtime).SetObserver(&p);  ...  SetObserver(nullptr);
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/math.hpp"
#include "game/events/shared_types.hpp"

namespace engine {
class Runtime;
class Collider;
struct Collision;
class SceneObject;
class MeshRenderer;
}  // namespace engine

namespace Mallow {

class Entity;

// One argument of a raise.
struct TraceArg {
  enum class Kind { Int, Float, Bool, Vec3, Enum, Object, Objects };
  Kind kind = Kind::Int;
  std::int64_t integer = 0;       // Int; Bool as 0 or 1; Enum's number; Objects' count
  double number = 0.0;            // Float
  engine::Vec3 vector{0.0f};      // Vec3
  std::string_view text;          // Enum: the enumerator ("Big"); Object(s): the type ("Entity")
  const void* object = nullptr;   // Object: the object referred to, or null; Objects: the first
  const Entity* entity = nullptr; // Object: the entity it is or belongs to, when there is one
};

class EventObserver {
 public:
  virtual ~EventObserver() = default;
  virtual void OnEventRaised(std::string_view eventName, std::span<const TraceArg> args) = 0;
};

// Where the raises of a bus are reported. Each run holds one (Of), which the scheduler hands to
// the bus it makes, so that a trace set on one run never sees another run's raises.
class EventTrace {
 public:
  // The trace of `runtime`'s buses; it lives as long as the runtime.
  static EventTrace& Of(engine::Runtime& runtime);
  // A trace that nobody sets: the one of a bus made for no run.
  static const EventTrace& None();

  // Null stops the trace. Main thread only, like the bus.
  void SetObserver(EventObserver* observer) { observer_ = observer; }
  EventObserver* observer() const { return observer_; }

 private:
  EventObserver* observer_ = nullptr;
};

// The argument types the bus carries.
TraceArg ToTraceArg(int v);
TraceArg ToTraceArg(float v);
TraceArg ToTraceArg(bool v);
TraceArg ToTraceArg(const engine::Vec3& v);
TraceArg ToTraceArg(CharacterType v);
TraceArg ToTraceArg(HapticsType v);
TraceArg ToTraceArg(UpgradeType v);
TraceArg ToTraceArg(const Entity* entity);
TraceArg ToTraceArg(const engine::Collider* c);
TraceArg ToTraceArg(const engine::Collision& contact);
TraceArg ToTraceArg(const engine::SceneObject* o);
TraceArg ToTraceArg(const engine::MeshRenderer* r);
TraceArg ToTraceArg(std::span<engine::MeshRenderer* const> renderers);

// An object argument: its type as the code spells it, the object, and its entity if it has one.
TraceArg ObjectTraceArg(std::string_view type, const void* object, const Entity* entity);

// A pointer the bus carries must have a trace form of its own, so that it is never traced as
// the bool it converts to. Components get theirs from the entity framework (game/ecs/component.hpp),
// whose template is more constrained than this one.
template <class T>
TraceArg ToTraceArg(const T* pointer) = delete;

}  // namespace Mallow
