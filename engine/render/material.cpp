// Material: named properties with "_Color" mapped onto the colour field.
#include "engine/render/material.hpp"

namespace engine {

// Colour calls with the "_Color" id go to the `color` field, so direct writes and property writes
// agree; other values live in props_ under id and type, and reading an absent one gives zero.
void Material::SetColor(int id, const Vec4& c) {
  if (id == shader_ids::Color()) color = c;
  else props_.Set(id, PropertyType::Color, c);
}

float Material::GetFloat(int id) const {
  const auto* e = props_.Find(id, PropertyType::Float);
  return e ? e->value.x : 0.0f;
}
Vec4 Material::GetColor(int id) const {
  if (id == shader_ids::Color()) return color;
  const auto* e = props_.Find(id, PropertyType::Color);
  return e ? e->value : Vec4(0.0f);
}
Vec4 Material::GetVector(int id) const {
  const auto* e = props_.Find(id, PropertyType::Vector);
  return e ? e->value : Vec4(0.0f);
}
bool Material::HasProperty(int id) const {
  if (id == shader_ids::Color()) return true;
  // Compares ids alone, so a value of whichever type counts as present.
  for (const auto& e : props_.entries())
    if (e.id == id) return true;
  return false;
}

}  // namespace engine
