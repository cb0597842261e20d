// A small set of shader property values by id (floats, colours, vectors): the storage shared by
// Material and MaterialPropertyBlock. Lookups are a linear scan: sets hold a handful of values.
#pragma once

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

  void Set(int id, PropertyType type, const Vec4& value);
  // The entry of `id` with `type`, or null.
  const Entry* Find(int id, PropertyType type) const;
  bool Has(int id, PropertyType type) const { return Find(id, type) != nullptr; }
  void Clear() { entries_.clear(); }  // keeps the capacity: refilling allocates nothing
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine
