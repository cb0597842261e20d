// The table that a template copy fills: each original object of the copied subtree -> its copy.
// Behaviours remap their references through it, so that a reference into the subtree points
// into the copy and a reference outside stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class CloneMap {
 public:
  // Records that `copy` is the copy of `original` (both of the same dynamic type).
  template <class T>
  void Add(const T* original, T* copy) {
    if (original) Insert(MostDerived(original), const_cast<void*>(MostDerived(copy)));
  }

  // The copy of `p` if `p` lies in the copied subtree, otherwise `p` itself.
  template <class T>
  T* Map(T* p) const {
    if (!p) return p;
    const void* base = MostDerived(p);
    const Entry* e = Find(base);
    if (!e) return p;
    // The copy has the same dynamic type, so T sits at the same offset inside it.
    const std::ptrdiff_t offset = reinterpret_cast<const char*>(p) - static_cast<const char*>(base);
    return reinterpret_cast<T*>(static_cast<char*>(e->value) + offset);
  }

  template <class T>
  void Remap(T*& p) const {
    p = Map(p);
  }

  bool Contains(const void* p) const { return p && Find(p) != nullptr; }

 private:
  // Open addressing with linear probing over a power-of-two table at most half full: a copy of
  // a level with thousands of figures fills it with a hundred thousand entries, and a node
  // per entry (std::unordered_map) made that most of the copy's cost.
  struct Entry {
    const void* key = nullptr;  // null: free
    void* value = nullptr;
  };
  static std::size_t Hash(const void* p) {
    auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
  }
  const Entry* Find(const void* key) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const Entry& e = slots_[i];
      if (e.key == key) return &e;
      if (!e.key) return nullptr;
    }
  }
  void Insert(const void* key, void* value) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      Entry& e = slots_[i];
      if (e.key == key) {
        e.value = value;
        return;
      }
      if (!e.key) {
        e = Entry{key, value};
        ++count_;
        return;
      }
    }
  }
  void Grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 64 : 2 * old.size());
    count_ = 0;
    for (const Entry& e : old)
      if (e.key) Insert(e.key, e.value);
  }

  template <class T>
  static const void* MostDerived(const T* p) {
    if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(p);
    else return static_cast<const void*>(p);
  }

  std::vector<Entry> slots_;
  std::size_t count_ = 0;
};

}  // namespace engine
