// A material: which shader draws a surface, its colour and a few named properties.
//
// The built-in shaders are "Lit" (half-Lambert diffuse from the main light plus sky/ground
// ambient) and "Unlit" (the colour as it is). A render queue of kTransparentQueue or more draws
// after the opaque surfaces, back to front, blended by alpha and without writing depth.
#pragma once

#include <string>
#include <utility>

#include "engine/render/material_properties.hpp"

namespace engine {

class Material {
 public:
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  Material() = default;
  explicit Material(std::string shaderName, const Vec4& tint = Vec4(1.0f))
      : shader(std::move(shaderName)), color(tint) {}

  std::string name;
  std::string shader = "Lit";
  Vec4 color{1.0f};  // the "_Color" property
  int renderQueue = kGeometryQueue;
  bool isTransparent() const { return renderQueue >= kTransparentQueue; }
  // Draw only the faces turned toward the camera. For closed meshes whose triangles all wind
  // one way, clockwise seen from outside in the engine's left-handed world (the cross product
  // of edges ab and ac points out): the hidden half of each is then never rasterised. Off by default, since open or mixed meshes
  // would show holes.
  bool cullBackFaces = false;

  // Named properties besides the colour. "_Color" reads and writes `color`.
  void SetFloat(int id, float v) { props_.Set(id, PropertyType::Float, Vec4(v, 0.0f, 0.0f, 0.0f)); }
  void SetColor(int id, const Vec4& c);
  void SetVector(int id, const Vec4& v) { props_.Set(id, PropertyType::Vector, v); }
  void SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
  void SetColor(std::string_view n, const Vec4& c) { SetColor(Shader::PropertyToID(n), c); }
  void SetVector(std::string_view n, const Vec4& v) { SetVector(Shader::PropertyToID(n), v); }
  float GetFloat(int id) const;
  Vec4 GetColor(int id) const;
  Vec4 GetVector(int id) const;
  float GetFloat(std::string_view n) const { return GetFloat(Shader::PropertyToID(n)); }
  Vec4 GetColor(std::string_view n) const { return GetColor(Shader::PropertyToID(n)); }
  Vec4 GetVector(std::string_view n) const { return GetVector(Shader::PropertyToID(n)); }
  bool HasProperty(int id) const;
  bool HasProperty(std::string_view n) const { return HasProperty(Shader::PropertyToID(n)); }

 private:
  MaterialProperties props_;
};

}  // namespace engine
