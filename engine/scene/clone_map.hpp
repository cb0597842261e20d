// The table that a template copy fills: each original object of the copied subtree -> its copy.
// Behaviours remap their references through it, so that a reference into the subtree points
// into the copy and a reference outside stays as it is.
#pragma once

#include <cstddef>
#include <type_traits>
#include <unordered_map>

namespace engine {

class CloneMap {
 public:
  // Records that `copy` is the copy of `original` (both of the same dynamic type).
  template <class T>
  void Add(const T* original, T* copy) {
    map_[MostDerived(original)] = const_cast<void*>(MostDerived(copy));
  }

  // The copy of `p` if `p` lies in the copied subtree, otherwise `p` itself.
  template <class T>
  T* Map(T* p) const {
    if (!p) return p;
    const void* base = MostDerived(p);
    auto it = map_.find(base);
    if (it == map_.end()) return p;
    // The copy has the same dynamic type, so T sits at the same offset inside it.
    const std::ptrdiff_t offset = reinterpret_cast<const char*>(p) - static_cast<const char*>(base);
    return reinterpret_cast<T*>(static_cast<char*>(it->second) + offset);
  }

  template <class T>
  void Remap(T*& p) const {
    p = Map(p);
  }

  bool Contains(const void* p) const { return map_.count(p) != 0; }

 private:
  template <class T>
  static const void* MostDerived(const T* p) {
    if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(p);
    else return static_cast<const void*>(p);
  }

  std::unordered_map<const void*, void*> map_;
};

}  // namespace engine
