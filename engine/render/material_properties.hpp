// A small set of shader property values by id (floats, colours, vectors): the storage shared by
// Material and MaterialPropertyBlock. Lookups are a linear scan: sets hold a handful of values.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/shader_property.hpp"

namespace engine {

enum class PropertyType { Float, Color, Vector };

class MaterialProperties {
 public:
  struct Entry {
    int id;
    PropertyType type;
    Vec4 value;
  };

  MaterialProperties() = default;
  MaterialProperties(const MaterialProperties& other) { *this = other; }
  // Copying a set that fits inline allocates nothing; a larger one reuses this set's memory.
  MaterialProperties& operator=(const MaterialProperties& other);

  void Set(int id, PropertyType type, const Vec4& value);
  // The entry of `id` with `type`, or null.
  const Entry* Find(int id, PropertyType type) const;
  bool Has(int id, PropertyType type) const { return Find(id, type) != nullptr; }
  void Clear() {  // keeps the memory: refilling allocates nothing
    count_ = 0;
    spilled_.clear();
  }
  bool empty() const { return entries().empty(); }
  std::span<const Entry> entries() const {
    return spilled_.empty() ? std::span<const Entry>(inline_.data(), count_) : std::span<const Entry>(spilled_);
  }

 private:
  // Up to kInline entries live in the set itself (a colour and a few values, as blocks and
  // materials hold), so setting, copying and clearing them allocates nothing; more go to the
  // heap, all of them together, so the entries stay one run.
  static constexpr std::size_t kInline = 4;
  std::array<Entry, kInline> inline_{};
  std::size_t count_ = 0;       // entries inline, while spilled_ is empty
  std::vector<Entry> spilled_;  // every entry, once there are more than kInline
};

}  // namespace engine
