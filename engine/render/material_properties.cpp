// MaterialProperties: set and find by id and type.
#include "engine/render/material_properties.hpp"

namespace engine {

void MaterialProperties::Set(int id, PropertyType type, const Vec4& value) {
  for (Entry& e : entries_)
    if (e.id == id && e.type == type) {
      e.value = value;
      return;
    }
  entries_.push_back(Entry{id, type, value});
}

const MaterialProperties::Entry* MaterialProperties::Find(int id, PropertyType type) const {
  for (const Entry& e : entries_)
    if (e.id == id && e.type == type) return &e;
  return nullptr;
}

}  // namespace engine
