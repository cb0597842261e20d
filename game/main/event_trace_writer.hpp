// The event trace as JSON lines: one line per event raised on the game's bus, with the frame,
// the event's name as the code spells it and its arguments.
//
//   {"frame":3,"event":"onSpawnedEntity","args":[{"type":"Entity","name":"Hole","id":2}]}
//
// Arguments: numbers and booleans as they are, positions as [x,y,z], enums by name, an entity
// (or a component, by its entity) as its scene object's name and an id that stays the entity's
// for the whole run, other objects by type and scene object name, null as null.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/events/event_trace.hpp"

namespace engine {
class SceneManager;
struct Time;
}

namespace Mallow {

class EventTraceWriter : public EventObserver {
 public:
  // Writes to `file` (not owned; flushed line by line). With `scenes`, the writer learns when a
  // replacing load has destroyed every entity, so a new entity at a reused address gets an id
  // of its own (the hook it adds to the scene manager goes quiet when the writer is gone), and
  // the frame written is its run's (without `scenes`, the current run's).
  explicit EventTraceWriter(std::FILE* file, engine::SceneManager* scenes = nullptr);
  ~EventTraceWriter() override;
  EventTraceWriter(const EventTraceWriter&) = delete;
  EventTraceWriter& operator=(const EventTraceWriter&) = delete;

  void OnEventRaised(std::string_view eventName, std::span<const TraceArg> args) override;

  // The line for one raise, without the newline.
  std::string Line(std::int64_t frame, std::string_view eventName, std::span<const TraceArg> args);
  // The entities seen so far are gone: later ones get new ids.
  void ForgetEntities() { ids_.clear(); }

  int lines() const { return lines_; }
  bool failed() const { return failed_; }

 private:
  int IdOf(const Entity* entity);

  std::FILE* file_;
  const engine::Time* clock_ = nullptr;  // the run of `scenes`, when given
  std::shared_ptr<EventTraceWriter*> self_;  // what the scene manager's hook holds, weakly
  std::unordered_map<const Entity*, int> ids_;
  int nextId_ = 1;
  int lines_ = 0;
  bool failed_ = false;
};

}  // namespace Mallow
