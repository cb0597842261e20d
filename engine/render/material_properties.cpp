// MaterialProperties: set and find by id and type.
#include "engine/render/material_properties.hpp"

namespace engine {

// Keeps values in a flat run keyed by id and type together, so one id can hold a float and a
// colour side by side. Set overwrites a match or appends, and Find scans whichever storage is in
// use.
MaterialProperties& MaterialProperties::operator=(const MaterialProperties& other) {
  if (this == &other) return *this;
  inline_ = other.inline_;
  count_ = other.count_;
  spilled_.assign(other.spilled_.begin(), other.spilled_.end());
  return *this;
}

void MaterialProperties::Set(int id, PropertyType type, const Vec4& value) {
  if (const Entry* e = Find(id, type)) {
    const_cast<Entry*>(e)->value = value;  // an entry of this set: Find only returns those
    return;
  }
  if (spilled_.empty() && count_ < kInline) {
    inline_[count_++] = Entry{id, type, value};
    return;
  }
  // The fifth entry moves the four inline ones out first, leaving five in spilled_, because
  // entries() reads just one of the two.
  if (spilled_.empty()) {
    spilled_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(count_));
    count_ = 0;
  }
  spilled_.push_back(Entry{id, type, value});
}

const MaterialProperties::Entry* MaterialProperties::Find(int id, PropertyType type) const {
  for (const Entry& e : entries())
    if (e.id == id && e.type == type) return &e;
  return nullptr;
}

}  // namespace engine
