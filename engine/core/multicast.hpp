// Multicast callbacks with the semantics of immutable delegates.
//
// Subscribing appends (a handler added twice runs twice). A raise runs the handlers that were
// subscribed when it began, in order, even if a handler clears or extends the list meanwhile.
// The list is copy-on-write behind a shared pointer, so a raise only takes a reference: it
// allocates nothing.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Multicast {
 public:
  using Handler = std::function<void(Args...)>;

  // Appends a handler.
  void Add(Handler handler) {
    auto next = std::make_shared<std::vector<Handler>>();
    if (handlers_) {
      next->reserve(handlers_->size() + 1);
      *next = *handlers_;
    }
    next->push_back(std::move(handler));
    handlers_ = std::move(next);
  }
  Multicast& operator+=(Handler handler) {
    Add(std::move(handler));
    return *this;
  }

  // Drops every handler; a raise in progress still runs the list it began with.
  void Clear() { handlers_.reset(); }

  bool Empty() const { return !handlers_ || handlers_->empty(); }
  std::size_t Count() const { return handlers_ ? handlers_->size() : 0; }

  // Runs the handlers subscribed at this moment, in order. Raising an empty list does nothing.
  template <class... CallArgs>
  void Invoke(CallArgs&&... args) const {
    if (!handlers_) return;
    const std::shared_ptr<const std::vector<Handler>> snapshot = handlers_;
    for (const Handler& h : *snapshot) h(args...);
  }
  template <class... CallArgs>
  void operator()(CallArgs&&... args) const {
    Invoke(std::forward<CallArgs>(args)...);
  }

 private:
  std::shared_ptr<const std::vector<Handler>> handlers_;
};

}  // namespace engine
