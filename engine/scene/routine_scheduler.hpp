// Runs started routines: the first step at once, later steps once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/scene/routine.hpp"

namespace engine {

class SceneBehaviour;

class RoutineScheduler {
 public:
  // `clock` is the run's clock, whose frame count times the waits (none: frame 0 forever).
  explicit RoutineScheduler(const Time* clock = nullptr) : clock_(clock) {}
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // Runs `routine` up to its first wait; keeps it if it has not ended. `owner` may be null.
  RoutineHandle Start(Routine routine, SceneBehaviour* owner);
  void Stop(RoutineHandle handle);
  void StopAll(const SceneBehaviour* owner);

  // Resumes every routine that waited since an earlier frame (owners active and live).
  void ResumeWaiting();

  std::size_t running() const;

 private:
  struct Entry {
    Routine::Handle root;
    std::unique_ptr<RoutineState> state;
    SceneBehaviour* owner = nullptr;
    RoutineHandle id = 0;
    bool stopped = false;
  };
  void Compact();

  std::vector<Entry> entries_;
  // The states of ended routines, kept for the next ones started.
  std::vector<std::unique_ptr<RoutineState>> spareStates_;
  std::int64_t Frame() const { return clock_ ? clock_->frameCount : 0; }

  const Time* clock_;
  RoutineHandle nextId_ = 1;
  int resumeDepth_ = 0;
};

}  // namespace engine
