// The live members of one kind in one run (enabled cameras, lights, canvases, mesh renderers),
// so that whoever needs them (the renderer, Camera::main) never searches the scene graph.
//
// A member holds a LiveList<T>::Link: the list it is on and its index there. Joining twice is
// harmless, leaving costs O(1) with LiveOrder::Any (the last member takes the gap) and a shift of the
// later members with LiveOrder::Joined (the order they joined in is kept). A link leaves its list
// when it is destroyed, and a list that goes first cuts its members' links, so neither side can
// dangle. A copied link is on no list: a template copy joins when it becomes live.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace engine {

enum class LiveOrder { Joined, Any };

template <class T, LiveOrder kOrder = LiveOrder::Joined>
class LiveList {
 public:

  class Link {
   public:
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }
    ~Link() {
      if (list_) list_->Remove(*this);
    }
    bool listed() const { return list_ != nullptr; }
    // Takes its member off the list it is on, if any.
    void Leave() {
      if (list_) list_->Remove(*this);
    }

   private:
    friend class LiveList;
    LiveList* list_ = nullptr;
    std::size_t index_ = 0;
  };

  LiveList() = default;
  LiveList(const LiveList&) = delete;
  LiveList& operator=(const LiveList&) = delete;
  ~LiveList() {
    for (Link* l : links_) l->list_ = nullptr;
  }

  // Puts `item` at the end, unless `link` is on this list already. A link on another list
  // leaves that one first.
  void Add(T* item, Link& link) {
    if (link.list_ == this) return;
    if (link.list_) link.list_->Remove(link);
    link.list_ = this;
    link.index_ = items_.size();
    items_.push_back(item);
    links_.push_back(&link);
  }

  // Takes the member of `link` off this list; nothing when it is not on it.
  void Remove(Link& link) {
    if (link.list_ != this) return;
    const std::size_t i = link.index_;
    assert(i < items_.size() && links_[i] == &link);
    if constexpr (kOrder == LiveOrder::Any) {
      items_[i] = items_.back();
      links_[i] = links_.back();
      links_[i]->index_ = i;
      items_.pop_back();
      links_.pop_back();
    } else {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(i));
      for (std::size_t k = i; k < links_.size(); ++k) links_[k]->index_ = k;
    }
    link.list_ = nullptr;
  }

  const std::vector<T*>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<T*> items_;
  std::vector<Link*> links_;  // links_[i] belongs to items_[i]
};

}  // namespace engine
