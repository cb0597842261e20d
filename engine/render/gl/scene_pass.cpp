// ScenePass: culling, grouping into instanced draws, the lit and unlit shaders.
#include "engine/render/gl/scene_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  // The inverse transpose keeps normals upright under non-uniform scale.
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vColor = aColor * aTint;
  gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

const char* kFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity; zero without a light
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uUnlit;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  // Half-Lambert, squared: soft falloff, and the side facing away still shows its shape.
  float wrap = dot(n, -uLightDir) * 0.5 + 0.5;
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 lit = vColor.rgb * (ambient + uLightColor * (wrap * wrap));
  fragColor = vec4(mix(lit, vColor.rgb, uUnlit), vColor.a);
}
)";

constexpr int kFloatsPerInstance = 20;  // model matrix, tint

const Material& DefaultMaterial() {
  static const Material m("Lit", Vec4(1.0f));
  return m;
}

}  // namespace

ScenePass::~ScenePass() {
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

bool ScenePass::Init(std::string* error) {
  program_ = ShaderProgram::Build("lit", kVertex, kFragment, error);
  if (!program_) return false;
  uViewProj_ = program_->Uniform("uViewProj");
  uLightDir_ = program_->Uniform("uLightDir");
  uLightColor_ = program_->Uniform("uLightColor");
  uSky_ = program_->Uniform("uSky");
  uGround_ = program_->Uniform("uGround");
  uUnlit_ = program_->Uniform("uUnlit");
  glGenBuffers(1, &instanceBuffer_);
  return true;
}

void ScenePass::Collect(Runtime& runtime, const Camera& camera, const Mat4& viewProj, const Mat4& view) {
  opaque_.clear();
  transparent_.clear();
  const int colorId = shader_ids::Color();
  const Frustum frustum(viewProj);
  for (const MeshRenderer* r : MeshRenderer::liveRenderers(runtime)) {
    const SceneObject* o = r->sceneObject();
    if (!o || !(camera.cullingMask & (1u << (o->layer & 31)))) continue;
    const Mesh* mesh = r->renderMesh();
    if (!mesh || mesh->triangles.empty() || mesh->vertices.empty()) continue;
    const Mat4& model = o->transform().localToWorldMatrix();
    const Bounds& b = mesh->bounds();
    if (b.extents != Vec3(0.0f)) {  // bounds known: cull by them
      const Vec3 centre = Vec3(model * Vec4(b.center, 1.0f));
      const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                    glm::length(Vec3(model[2]))});
      if (!frustum.SphereVisible(centre, glm::length(b.extents) * scale)) continue;
    }
    const Material* material = r->sharedMaterial() ? r->sharedMaterial() : &DefaultMaterial();
    const auto* blockColor = r->propertyBlock().properties().Find(colorId, PropertyType::Color);
    const Vec4 tint = blockColor ? blockColor->value : material->color;
    const float depth = -(view * model[3]).z;
    (material->isTransparent() ? transparent_ : opaque_).push_back(Item{mesh, material, model, tint, depth});
  }
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    if (a.material != b.material) return a.material < b.material;
    return a.mesh < b.mesh;
  });
  std::stable_sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
    if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
    return a.depth > b.depth;
  });
}

void ScenePass::UseMaterial(const Material& m) { glUniform1f(uUnlit_, m.shader == "Unlit" ? 1.0f : 0.0f); }

void ScenePass::DrawList(const std::vector<Item>& list, std::size_t firstInstance, std::int64_t frame,
                         RenderStats& stats) {
  const Material* current = nullptr;
  for (std::size_t i = 0; i < list.size();) {
    std::size_t j = i + 1;
    // Runs of one mesh and material draw as one; transparent items keep their back-to-front
    // order, so only neighbours batch there.
    while (j < list.size() && list[j].mesh == list[i].mesh && list[j].material == list[i].material) ++j;
    const GpuMesh* gpu = meshes_.Get(*list[i].mesh, frame);
    if (gpu) {
      if (list[i].material != current) {
        current = list[i].material;
        UseMaterial(*current);
      }
      glBindVertexArray(gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
      const GLsizei stride = kFloatsPerInstance * sizeof(float);
      const std::size_t base = (firstInstance + i) * stride;
      for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(mesh_attrib::kModel0 + c);
        glVertexAttribPointer(mesh_attrib::kModel0 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
        glVertexAttribDivisor(mesh_attrib::kModel0 + c, 1);
      }
      glEnableVertexAttribArray(mesh_attrib::kTint);
      glVertexAttribPointer(mesh_attrib::kTint, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + 16 * sizeof(float)));
      glVertexAttribDivisor(mesh_attrib::kTint, 1);
      const GLsizei count = static_cast<GLsizei>(j - i);
      glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
      stats.drawCalls += 1;
      stats.instances += count;
      stats.triangles += static_cast<std::int64_t>(gpu->indexCount / 3) * count;
    }
    i = j;
  }
}

void ScenePass::Draw(Runtime& runtime, const Camera& camera, int widthPx, int heightPx, std::int64_t frame, RenderStats& stats) {
  const Vec4 px = camera.PixelRect(widthPx, heightPx);
  const GLint x = GLint(std::lround(px.x)), y = GLint(std::lround(px.y));
  const GLsizei w = GLsizei(std::lround(px.z)), h = GLsizei(std::lround(px.w));
  glViewport(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  if (camera.clearColor) {
    const Vec4& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);

  const Mat4 view = camera.ViewMatrix();
  const Mat4 viewProj = camera.ProjectionMatrix(px.z / px.w) * view;
  Collect(runtime, camera, viewProj, view);
  if (opaque_.empty() && transparent_.empty()) return;

  glUseProgram(program_->id());
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj[0][0]);
  const Light* light = Light::main(runtime);
  const Vec3 dir = light ? light->direction() : Vec3(0, -1, 0);
  const Vec3 lightColor = light ? Vec3(light->color) * light->intensity : Vec3(0.0f);
  glUniform3f(uLightDir_, dir.x, dir.y, dir.z);
  glUniform3f(uLightColor_, lightColor.r, lightColor.g, lightColor.b);
  glUniform3f(uSky_, RenderSettings::ambientSkyColor.r, RenderSettings::ambientSkyColor.g,
              RenderSettings::ambientSkyColor.b);
  glUniform3f(uGround_, RenderSettings::ambientGroundColor.r, RenderSettings::ambientGroundColor.g,
              RenderSettings::ambientGroundColor.b);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // both faces: meshes from several builders, lit by their normals

  // All instances of the frame in one buffer; each draw points the instance attributes at its run.
  instanceData_.clear();
  for (const std::vector<Item>* list : {&opaque_, &transparent_})
    for (const Item& it : *list) {
      instanceData_.insert(instanceData_.end(), &it.model[0][0], &it.model[0][0] + 16);
      instanceData_.insert(instanceData_.end(), {it.tint.r, it.tint.g, it.tint.b, it.tint.a});
    }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
               GL_STREAM_DRAW);

  glDisable(GL_BLEND);
  DrawList(opaque_, 0, frame, stats);
  if (!transparent_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawList(transparent_, opaque_.size(), frame, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace engine
