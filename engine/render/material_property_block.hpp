// Per-renderer overrides of shader properties: a renderer's block replaces the shared
// material's values for that renderer alone, without changing the material.
//
// Copying a block into a renderer and back reuses the storage already there, so the usual
// read-modify-write (GetPropertyBlock, SetFloat, SetPropertyBlock) allocates nothing once warm.
#pragma once

#include "engine/render/material_properties.hpp"

namespace engine {

class MaterialPropertyBlock {
 public:
  void SetFloat(int id, float v) { props_.Set(id, PropertyType::Float, Vec4(v, 0.0f, 0.0f, 0.0f)); }
  void SetColor(int id, const Vec4& c) { props_.Set(id, PropertyType::Color, c); }
  void SetVector(int id, const Vec4& v) { props_.Set(id, PropertyType::Vector, v); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetColor(std::string_view name, const Vec4& c) { SetColor(Shader::PropertyToID(name), c); }
  void SetVector(std::string_view name, const Vec4& v) { SetVector(Shader::PropertyToID(name), v); }

  // The stored value, or zero when the block has none.
  float GetFloat(int id) const;
  Vec4 GetColor(int id) const;
  Vec4 GetVector(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  Vec4 GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }

  bool HasFloat(int id) const { return props_.Has(id, PropertyType::Float); }
  bool HasColor(int id) const { return props_.Has(id, PropertyType::Color); }
  bool HasVector(int id) const { return props_.Has(id, PropertyType::Vector); }

  void Clear() { props_.Clear(); }
  bool isEmpty() const { return props_.empty(); }
  const MaterialProperties& properties() const { return props_; }

 private:
  MaterialProperties props_;
};

}  // namespace engine
