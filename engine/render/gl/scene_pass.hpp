// Draws what a camera sees: the live mesh renderers, culled by their bounds, opaque ones grouped
// by mesh and material into one instanced draw per group, then transparent ones back to front.
// Lit materials get half-Lambert diffuse from the main light plus a sky/ground ambient.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gl/gl.hpp"
#include "engine/render/gl/gpu_mesh_cache.hpp"
#include "engine/render/gl/shader_program.hpp"

namespace engine {

class Camera;
class Runtime;
class Material;
class Mesh;
struct RenderStats;
struct RenderSettings;

class ScenePass {
 public:
  bool Init(std::string* error);
  ~ScenePass();

  // Draws `camera`'s view of `runtime`'s live renderers into the bound framebuffer of the given
  // size (viewport, clear and all).
  void Draw(Runtime& runtime, const Camera& camera, int widthPx, int heightPx, std::int64_t frame, RenderStats& stats);
  GpuMeshCache& meshes() { return meshes_; }

 private:
  struct Item {
    const Mesh* mesh;
    const Material* material;
    const Mat4* model;  // the transform's own, unchanged while a frame is drawn
    Vec4 tint;
    float depth;    // view distance, for sorting transparent items
    bool mirrored;  // back faces culled with the winding turned round
  };
  void Collect(Runtime& runtime, const Camera& camera, const Mat4& viewProj, const Mat4& view);
  void DrawList(const std::vector<Item>& list, std::size_t firstInstance, std::int64_t frame, RenderStats& stats);
  // The lit shader in two forms: per fragment for meshes whose corners differ in normal or
  // colour, per vertex for flat ones (GpuMesh::flat). Both draw the same picture.
  struct Program {
    std::unique_ptr<ShaderProgram> shader;
    GLint uViewProj = -1, uLightDir = -1, uLightColor = -1, uSky = -1, uGround = -1, uUnlit = -1;
  };
  static bool BuildProgram(Program& p, const char* name, const std::string& vertex, const std::string& fragment,
                           std::string* error);
  static void SetFrameUniforms(const Program& p, const Mat4& viewProj, const Vec3& lightDir, const Vec3& lightColor,
                               const RenderSettings& ambient);
  void UseProgram(const Program& p, const Material& m);
  void UseFaces(bool cull, bool mirrored);

  Program smooth_, flat_;
  const Program* program_ = nullptr;    // in use, with `material_`'s values set
  const Material* material_ = nullptr;
  bool culling_ = false;
  GLenum frontFace_ = GL_CCW;
  GLuint instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;  // bytes of the buffer's storage
  std::size_t instanceEnd_ = 0;       // bytes written in `instanceFrame_`
  std::size_t instanceOffset_ = 0;    // where this camera's instances start
  std::int64_t instanceFrame_ = -1;
  GpuMeshCache meshes_;
  std::vector<Item> opaque_, transparent_;
  std::vector<float> instanceData_;
};

}  // namespace engine
