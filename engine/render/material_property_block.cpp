// MaterialPropertyBlock: typed reads with zero for absent values.
#include "engine/render/material_property_block.hpp"

namespace engine {

// Each getter asks the property store for its id under its own type and turns a null entry into
// zero; floats come from the x component, where SetFloat packs them.
float MaterialPropertyBlock::GetFloat(int id) const {
  const auto* e = props_.Find(id, PropertyType::Float);
  return e ? e->value.x : 0.0f;
}
Vec4 MaterialPropertyBlock::GetColor(int id) const {
  const auto* e = props_.Find(id, PropertyType::Color);
  return e ? e->value : Vec4(0.0f);
}
Vec4 MaterialPropertyBlock::GetVector(int id) const {
  const auto* e = props_.Find(id, PropertyType::Vector);
  return e ? e->value : Vec4(0.0f);
}

}  // namespace engine
