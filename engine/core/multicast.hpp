// Multicast callbacks with the semantics of immutable delegates, and subscriptions that take
// their handler out again.
//
// Subscribing appends (a handler added twice runs twice). A raise runs the handlers that were
// subscribed when it began, in order, even if a handler clears or extends the list meanwhile.
// The list is copy-on-write behind a shared pointer, so a raise only takes a reference: it
// allocates nothing.
//
// `Subscribe` appends like `Add` and returns a Subscription: resetting or destroying it takes
// that handler out of the list (a raise in progress still runs it). It is safe whichever of the
// two goes first: a subscription outliving its list does nothing. A subscriber that holds its
// subscriptions (a SubscriptionSet member) drops every handler it subscribed when it goes, so
// no list is left calling into freed memory.
//
//   engine::SubscriptionSet subscriptions;             // a member of the subscriber
//   subscriptions += button.onClick.Subscribe([this] { OnClicked(); });
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
// How a subscription reaches its list: the list clears `list` when it is destroyed and moves it
// along when moved.
struct MulticastAnchor {
  void* list = nullptr;
  void (*remove)(void* list, std::uint64_t id) = nullptr;
};
// Ids for subscribed handlers, unique across every list (a copied list shares its entries).
inline std::uint64_t NextSubscriptionId() {
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace detail

// One subscribed handler of one list. Move-only; a default-made one holds nothing.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::MulticastAnchor> anchor, std::uint64_t id) : anchor_(std::move(anchor)), id_(id) {}
  Subscription(Subscription&& other) noexcept : anchor_(std::move(other.anchor_)), id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      anchor_ = std::move(other.anchor_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Takes the handler out of its list, if both still exist; then holds nothing.
  void Reset() {
    if (id_ == 0) return;
    if (const std::shared_ptr<detail::MulticastAnchor> anchor = anchor_.lock(); anchor && anchor->list) {
      anchor->remove(anchor->list, id_);
    }
    anchor_.reset();
    id_ = 0;
  }
  // Whether the handler is still in a list that still exists.
  bool active() const {
    const std::shared_ptr<detail::MulticastAnchor> anchor = anchor_.lock();
    return id_ != 0 && anchor && anchor->list;
  }

 private:
  std::weak_ptr<detail::MulticastAnchor> anchor_;
  std::uint64_t id_ = 0;
};

// The subscriptions of one subscriber, dropped together (on Clear or destruction).
class SubscriptionSet {
 public:
  SubscriptionSet() = default;
  SubscriptionSet(SubscriptionSet&&) = default;
  SubscriptionSet& operator=(SubscriptionSet&&) = default;
  ~SubscriptionSet() { Clear(); }

  SubscriptionSet& operator+=(Subscription subscription) {
    items_.push_back(std::move(subscription));
    return *this;
  }
  // Drops the handlers in reverse order of subscription.
  void Clear() {
    while (!items_.empty()) {
      Subscription last = std::move(items_.back());
      items_.pop_back();
      last.Reset();
    }
  }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<Subscription> items_;
};

template <class... Args>
class Multicast {
 public:
  using Handler = std::function<void(Args...)>;

  Multicast() = default;
  // A copy holds the handlers subscribed at that moment; subscriptions keep to the original.
  Multicast(const Multicast& other) : handlers_(other.handlers_) {}
  Multicast& operator=(const Multicast& other) {
    handlers_ = other.handlers_;
    return *this;
  }
  Multicast(Multicast&& other) noexcept : handlers_(std::move(other.handlers_)), anchor_(std::move(other.anchor_)) {
    if (anchor_) anchor_->list = this;
  }
  Multicast& operator=(Multicast&& other) noexcept {
    if (this != &other) {
      Detach();
      handlers_ = std::move(other.handlers_);
      anchor_ = std::move(other.anchor_);
      if (anchor_) anchor_->list = this;
    }
    return *this;
  }
  ~Multicast() { Detach(); }

  // Appends a handler.
  void Add(Handler handler) { Append(0, std::move(handler)); }
  Multicast& operator+=(Handler handler) {
    Add(std::move(handler));
    return *this;
  }

  // Appends a handler and returns what takes it out again.
  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const std::uint64_t id = detail::NextSubscriptionId();
    Append(id, std::move(handler));
    if (!anchor_) anchor_ = std::make_shared<detail::MulticastAnchor>(detail::MulticastAnchor{this, &RemoveFrom});
    return Subscription(anchor_, id);
  }

  // Drops every handler; a raise in progress still runs the list it began with.
  void Clear() { handlers_.reset(); }

  bool Empty() const { return !handlers_ || handlers_->empty(); }
  std::size_t Count() const { return handlers_ ? handlers_->size() : 0; }

  // Runs the handlers subscribed at this moment, in order. Raising an empty list does nothing.
  template <class... CallArgs>
  void Invoke(CallArgs&&... args) const {
    if (!handlers_) return;
    const std::shared_ptr<const std::vector<Entry>> snapshot = handlers_;
    for (const Entry& e : *snapshot) e.handler(args...);
  }
  template <class... CallArgs>
  void operator()(CallArgs&&... args) const {
    Invoke(std::forward<CallArgs>(args)...);
  }

 private:
  struct Entry {
    std::uint64_t id;  // 0: added without a subscription
    Handler handler;
  };

  void Append(std::uint64_t id, Handler handler) {
    auto next = std::make_shared<std::vector<Entry>>();
    if (handlers_) {
      next->reserve(handlers_->size() + 1);
      *next = *handlers_;
    }
    next->push_back(Entry{id, std::move(handler)});
    handlers_ = std::move(next);
  }

  void Remove(std::uint64_t id) {
    if (!handlers_) return;
    auto next = std::make_shared<std::vector<Entry>>();
    next->reserve(handlers_->size());
    for (const Entry& e : *handlers_)
      if (e.id != id) next->push_back(e);
    if (next->size() != handlers_->size()) handlers_ = std::move(next);
  }
  static void RemoveFrom(void* list, std::uint64_t id) { static_cast<Multicast*>(list)->Remove(id); }

  void Detach() {
    if (anchor_) anchor_->list = nullptr;
    anchor_.reset();
  }

  std::shared_ptr<const std::vector<Entry>> handlers_;
  std::shared_ptr<detail::MulticastAnchor> anchor_;  // made by the first Subscribe
};

}  // namespace engine
