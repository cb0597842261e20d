// SceneBehaviour: enabling, routines, and the hand-off to the runtime's update list.
#include "engine/scene/scene_behaviour.hpp"

#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

SceneBehaviour::~SceneBehaviour() {
  if (Runtime* rt = Runtime::CurrentOrNull()) {
    rt->routines().StopAll(this);
    if (live_) rt->BecameDead(this);
    if (destroySlot_ >= 0) rt->Unqueue(this);
  }
}

Transform& SceneBehaviour::transform() const { return owner_->transform(); }

void SceneBehaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->RefreshActive();
}

RoutineHandle SceneBehaviour::StartRoutine(Routine routine) {
  return Runtime::Current().routines().Start(std::move(routine), this);
}
void SceneBehaviour::StopRoutine(RoutineHandle handle) { Runtime::Current().routines().Stop(handle); }
void SceneBehaviour::StopAllRoutines() { Runtime::Current().routines().StopAll(this); }

}  // namespace engine
