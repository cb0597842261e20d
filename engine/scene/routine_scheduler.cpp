// The routine scheduler: entries are stopped by marking and freed after each pass, so a routine
// may start or stop routines (its own included) while the pass runs.
#include "engine/scene/routine_scheduler.hpp"

#include "engine/scene/fault.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {
namespace {
bool OwnerInPlay(const SceneBehaviour& b) {
  return b.sceneObject() && b.sceneObject()->activeInHierarchy();
}

// A step that threw ends its routine; the fault is logged with the routine's owner.
void ReportIfThrew(RoutineState& s, const SceneBehaviour* owner) {
  if (!s.error) return;
  fault::Report(owner ? fault::Describe(*owner, "a routine") : std::string("a routine"), s.error,
                "the routine ends, the frame goes on");
  s.error = nullptr;
  s.done = true;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_)
    if (e.root) e.root.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, SceneBehaviour* owner) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  std::unique_ptr<RoutineState> state;
  if (spareStates_.empty()) {
    state = std::make_unique<RoutineState>();
  } else {
    state = std::move(spareStates_.back());
    spareStates_.pop_back();
    *state = RoutineState{};
  }
  state->frameCount = clock_ ? &clock_->frameCount : nullptr;
  h.promise().state = state.get();
  const RoutineHandle id = nextId_++;
  RoutineState* s = state.get();
  entries_.push_back(Entry{h, std::move(state), owner, id, false});
  // Every state is an entry's or a spare, so room for as many spares as entries means that
  // ending a routine never allocates.
  if (spareStates_.capacity() < entries_.capacity()) spareStates_.reserve(entries_.capacity());
  ++resumeDepth_;
  h.resume();
  --resumeDepth_;
  ReportIfThrew(*s, owner);
  if (s->done || h.done()) Stop(id);
  if (resumeDepth_ == 0) Compact();
  return id;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (Entry& e : entries_)
    if (e.id == handle) e.stopped = true;
  if (resumeDepth_ == 0) Compact();
}

void RoutineScheduler::StopAll(const SceneBehaviour* owner) {
  for (Entry& e : entries_)
    if (e.owner == owner) e.stopped = true;
  if (resumeDepth_ == 0) Compact();
}

void RoutineScheduler::ResumeWaiting() {
  const std::int64_t frame = Frame();
  ++resumeDepth_;
  // Routines started during this pass are appended; they wait for a later frame anyway.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry* e = &entries_[i];
    if (e->stopped) continue;
    // Paused while the owner's scene object is inactive; a merely disabled behaviour's go on.
    if (e->owner && !OwnerInPlay(*e->owner)) continue;
    RoutineState* s = e->state.get();
    if (!s->waiting || s->waitingSince >= frame) continue;
    std::coroutine_handle<> step = s->waiting;
    s->waiting = {};
    const RoutineHandle id = e->id;
    step.resume();
    e = &entries_[i];  // the vector may have grown
    ReportIfThrew(*s, e->stopped ? nullptr : e->owner);  // stopped: the owner may be gone
    if (s->done || !s->waiting) {
      if (e->id == id) e->stopped = true;
    }
  }
  --resumeDepth_;
  Compact();
}

void RoutineScheduler::Compact() {
  std::size_t w = 0;
  for (std::size_t r = 0; r < entries_.size(); ++r) {
    if (entries_[r].stopped) {
      if (entries_[r].root) entries_[r].root.destroy();
      if (entries_[r].state) spareStates_.push_back(std::move(entries_[r].state));
      continue;
    }
    if (w != r) entries_[w] = std::move(entries_[r]);
    ++w;
  }
  entries_.resize(w);
}

std::size_t RoutineScheduler::running() const {
  std::size_t n = 0;
  for (const Entry& e : entries_) n += e.stopped ? 0 : 1;
  return n;
}

}  // namespace engine
