// A run's trace, and the trace form of each argument type the bus carries.
#include "game/events/event_trace.hpp"

#include "engine/scene/runtime.hpp"

namespace Mallow {

// Yields the one trace kept in the runtime's state, so an observer set through this reference is
// seen by the bus that MasterSystem builds from the same call.
EventTrace& EventTrace::Of(engine::Runtime& runtime) { return runtime.State<EventTrace>(); }

const EventTrace& EventTrace::None() {
  // Const, so SetObserver cannot be called on it and its observer stays null.
  static const EventTrace none;
  return none;
}

TraceArg ObjectTraceArg(std::string_view type, const void* object, const Entity* entity) {
  TraceArg a;
  a.kind = TraceArg::Kind::Object;
  // Only a view is kept: the characters must outlive the argument, as the literals passed below
  // do.
  a.text = type;
  a.object = object;
  a.entity = entity;
  return a;
}

namespace {
// A value without an enumerator arrives named "?", and the number still tells it apart.
// HapticsType::Medium gives "Medium" with 1520.
TraceArg Enum(std::string_view name, std::int64_t number) {
  TraceArg a;
  a.kind = TraceArg::Kind::Enum;
  a.text = name;
  a.integer = number;
  return a;
}
}  // namespace

TraceArg ToTraceArg(int v) {
  TraceArg a;
  a.kind = TraceArg::Kind::Int;
  a.integer = v;
  return a;
}
TraceArg ToTraceArg(float v) {
  TraceArg a;
  a.kind = TraceArg::Kind::Float;
  a.number = v;
  return a;
}
TraceArg ToTraceArg(bool v) {
  TraceArg a;
  a.kind = TraceArg::Kind::Bool;
  a.integer = v ? 1 : 0;
  return a;
}
TraceArg ToTraceArg(const engine::Vec3& v) {
  TraceArg a;
  a.kind = TraceArg::Kind::Vec3;
  a.vector = v;
  return a;
}
TraceArg ToTraceArg(CharacterType v) { return Enum(ToString(v), static_cast<int>(v)); }
TraceArg ToTraceArg(HapticsType v) { return Enum(ToString(v), static_cast<std::int32_t>(v)); }
TraceArg ToTraceArg(UpgradeType v) { return Enum(::ToString(v), static_cast<int>(v)); }

TraceArg ToTraceArg(const Entity* entity) { return ObjectTraceArg("Entity", entity, entity); }
TraceArg ToTraceArg(const engine::Collider* c) { return ObjectTraceArg("Collider", c, nullptr); }
// The address is that of the raiser's contact, so it means nothing once that contact is gone.
TraceArg ToTraceArg(const engine::Collision& contact) { return ObjectTraceArg("Collision", &contact, nullptr); }
TraceArg ToTraceArg(const engine::SceneObject* o) { return ObjectTraceArg("SceneObject", o, nullptr); }
TraceArg ToTraceArg(const engine::MeshRenderer* r) { return ObjectTraceArg("MeshRenderer", r, nullptr); }
TraceArg ToTraceArg(std::span<engine::MeshRenderer* const> renderers) {
  TraceArg a;
  a.kind = TraceArg::Kind::Objects;
  a.text = "MeshRenderer";
  a.integer = static_cast<std::int64_t>(renderers.size());
  // front() on an empty span is undefined, hence the test. Three renderers give 3 and the first
  // one's address; none give 0 and null.
  a.object = renderers.empty() ? nullptr : renderers.front();
  return a;
}

}  // namespace Mallow
