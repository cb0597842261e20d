// One event of the bus: an ordered multicast list with a name. Subscribing appends (twice runs
// twice); a raise runs the handlers subscribed when it began, in order, even if a handler
// empties or extends the list meanwhile, and allocates nothing. Raising an empty event does
// nothing but tell the trace observer, if there is one.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "engine/core/multicast.hpp"
#include "game/events/event_trace.hpp"

namespace Mallow {

template <class... Args>
class Event {
 public:
  using Handler = typename engine::Multicast<Args...>::Handler;

  // `trace` (its bus's) must outlive the event.
  Event(const char* name, const EventTrace& trace) : name_(name), trace_(&trace) {}

  void Add(Handler handler) { handlers_.Add(std::move(handler)); }
  Event& operator+=(Handler handler) {
    handlers_.Add(std::move(handler));
    return *this;
  }
  // Appends a handler and returns what takes it out again (see engine::Subscription).
  [[nodiscard]] engine::Subscription Subscribe(Handler handler) { return handlers_.Subscribe(std::move(handler)); }
  // Drops every handler; a raise in progress still runs the list it began with.
  void Clear() { handlers_.Clear(); }
  bool Empty() const { return handlers_.Empty(); }
  std::size_t Count() const { return handlers_.Count(); }

  template <class... CallArgs>
  void Invoke(CallArgs&&... args) const {
    static_assert(sizeof...(CallArgs) == sizeof...(Args), "an event is raised with all its arguments");
    if (EventObserver* observer = trace_->observer()) [[unlikely]] {
      Trace(*observer, args...);
    }
    handlers_.Invoke(args...);
  }
  template <class... CallArgs>
  void operator()(CallArgs&&... args) const {
    Invoke(std::forward<CallArgs>(args)...);
  }

  const char* name() const { return name_; }
  // The handler list itself, for a holder that takes a copy (a copy keeps the handlers
  // subscribed at that moment).
  const engine::Multicast<Args...>& handlers() const { return handlers_; }

 private:
  template <class... CallArgs>
  void Trace(EventObserver& observer, const CallArgs&... args) const {
    if constexpr (sizeof...(Args) == 0) {
      observer.OnEventRaised(name_, {});
    } else {
      const TraceArg traced[] = {ToTraceArg(static_cast<const std::remove_reference_t<Args>&>(args))...};
      observer.OnEventRaised(name_, traced);
    }
  }

  const char* name_;
  const EventTrace* trace_;
  engine::Multicast<Args...> handlers_;
};

}  // namespace Mallow
