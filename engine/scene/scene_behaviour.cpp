// SceneBehaviour: enabling, routines, and the hand-off to the runtime's update list.
#include "engine/scene/scene_behaviour.hpp"

#include <cassert>

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
// The run of the behaviour's scene, or the current one while its object is detached.
Runtime* Home(const SceneBehaviour& b) {
  Runtime* own = b.runtime();
  return own ? own : Runtime::CurrentOrNull();
}
}  // namespace

// The scheduler and the runtime's lists hold plain pointers to this behaviour, so it must leave
// them here. BecameDead lowers the live count, hence only for a live one; a queued one also
// empties its slot in the destroy queue.
SceneBehaviour::~SceneBehaviour() {
  if (Runtime* rt = Home(*this)) {
    rt->routines().StopAll(this);
    if (live_) rt->BecameDead(this);
    if (destroySlot_ >= 0) rt->Unqueue(this);
  }
}

Transform& SceneBehaviour::transform() const { return owner_->transform(); }
Runtime* SceneBehaviour::runtime() const { return owner_ ? owner_->runtime() : nullptr; }

const Screen& SceneBehaviour::screen() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const Screen kNoRun{};
  const Runtime* rt = Home(*this);
  return rt ? rt->screen() : kNoRun;
}

const Time& SceneBehaviour::time() const {
  static const Time kNoRun{};
  const Runtime* rt = Home(*this);
  return rt ? rt->time() : kNoRun;
}

void SceneBehaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is written first, since RefreshActive works out the live state anew. Without an owner
  // only the flag changes.
  if (owner_) owner_->RefreshActive();
}

RoutineHandle SceneBehaviour::StartRoutine(Routine routine) {
  Runtime* rt = Home(*this);
  assert(rt && "no engine::Runtime exists");
  // Passing this as owner is what lets StopAll find the routine later.
  return rt->routines().Start(std::move(routine), this);
}
void SceneBehaviour::StopRoutine(RoutineHandle handle) {
  if (Runtime* rt = Home(*this)) rt->routines().Stop(handle);
}
void SceneBehaviour::StopAllRoutines() {
  if (Runtime* rt = Home(*this)) rt->routines().StopAll(this);
}

}  // namespace engine
