// Component type ids and bits: dense ids from 0 in registration order, one bit of a 64-bit set
// per id. A 65th type has no bit left and is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "game/ecs/type_name.hpp"

namespace Mallow {

class ComponentTypeTable {
 public:
  static constexpr int kMaxTypes = 64;

  // Gives `type` the next id. Throws std::length_error (naming the type) when all 64 bits are
  // taken, std::logic_error when the type is registered already.
  int Add(std::type_index type, std::string_view name);
  template <class T>
  int Add() {
    return Add(typeid(T), TypeName<T>());
  }

  // Throw std::out_of_range (naming the type) for a type that is not registered.
  int Id(std::type_index type) const;
  std::int64_t Bit(std::type_index type) const;
  bool Contains(std::type_index type) const { return ids_.count(type) != 0; }

  int size() const { return static_cast<int>(names_.size()); }
  std::string_view Name(int id) const { return names_.at(static_cast<std::size_t>(id)); }
  void Clear();

  // The mask with only bit `id` set.
  static std::int64_t BitOf(int id) { return static_cast<std::int64_t>(std::uint64_t{1} << id); }

 private:
  std::unordered_map<std::type_index, int> ids_;
  std::unordered_map<std::type_index, std::int64_t> bits_;
  std::vector<std::string> names_;
};

}  // namespace Mallow
