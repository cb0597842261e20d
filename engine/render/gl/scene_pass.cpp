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

// The vertex inputs: the mesh's own, then the instance's (see WriteInstance).
const char* kVertexInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModelRow0;
layout(location = 4) in vec4 aModelRow1;
layout(location = 5) in vec4 aModelRow2;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aTint;
uniform mat4 uViewProj;
// The model matrix is affine: its three rows place the vertex. The normal matrix comes with the
// instance, made once per renderer on the CPU rather than once per vertex here.
vec4 ClipPosition() {
  vec4 p = vec4(aPosition, 1.0);
  return uViewProj * vec4(dot(aModelRow0, p), dot(aModelRow1, p), dot(aModelRow2, p), 1.0);
}
vec3 WorldNormal() { return mat3(aNormal0, aNormal1, aNormal2) * aNormal; }
)";

const char* kLighting = R"(
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity; zero without a light
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uUnlit;
vec4 Shade(vec3 normal, vec4 color) {
  vec3 n = normalize(normal);
  // Half-Lambert, squared: soft falloff, and the side facing away still shows its shape.
  float wrap = dot(n, -uLightDir) * 0.5 + 0.5;
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 lit = color.rgb * (ambient + uLightColor * (wrap * wrap));
  return vec4(mix(lit, color.rgb, uUnlit), color.a);
}
)";

// Smooth: normal and colour interpolated, lit per fragment.
const char* kSmoothVertex = R"(
out vec3 vNormal;
out vec4 vColor;
void main() {
  vNormal = WorldNormal();
  vColor = aColor * aTint;
  gl_Position = ClipPosition();
}
)";
const char* kSmoothFragment = R"(
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = Shade(vNormal, vColor); }
)";

// Flat: every corner of a triangle has the same normal and colour, so the colour lit at a
// vertex is the colour of the whole triangle. Lighting it per vertex and passing it on without
// interpolation leaves a software rasteriser (and a phone's GPU) one store per fragment.
const char* kFlatVertex = R"(
flat out vec4 vColor;
void main() {
  vColor = Shade(WorldNormal(), aColor * aTint);
  gl_Position = ClipPosition();
}
)";
const char* kFlatFragment = R"(
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* kVersion = "#version 300 es\nprecision highp float;\n";

// Per instance: the model matrix's top three rows (12 floats), the normal matrix's columns (9),
// the tint (4).
constexpr int kFloatsPerInstance = 25;

// The matrix that carries normals under `model`: the inverse transpose of its upper 3x3, up to a
// positive factor (the shader normalises), i.e. its cofactor matrix with the determinant's sign.
// Unlike a true inverse it stays finite when a scale is zero.
glm::mat3 NormalMatrix(const Mat4& model) {
  const Vec3 a(model[0]), b(model[1]), c(model[2]);
  glm::mat3 n(glm::cross(b, c), glm::cross(c, a), glm::cross(a, b));
  if (glm::dot(a, n[0]) < 0.0f) n = -n;  // a . (b x c) is the determinant
  return n;
}

void WriteInstance(const Mat4& model, const Vec4& tint, float* out) {
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) *out++ = model[col][row];
  const glm::mat3 n = NormalMatrix(model);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) *out++ = n[col][row];
  *out++ = tint.r;
  *out++ = tint.g;
  *out++ = tint.b;
  *out = tint.a;
}

const Material& DefaultMaterial() {
  static const Material m("Lit", Vec4(1.0f));
  return m;
}

}  // namespace

ScenePass::~ScenePass() {
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

bool ScenePass::BuildProgram(Program& p, const char* name, const std::string& vertex, const std::string& fragment,
                             std::string* error) {
  p.shader = ShaderProgram::Build(name, vertex.c_str(), fragment.c_str(), error);
  if (!p.shader) return false;
  p.uViewProj = p.shader->Uniform("uViewProj");
  p.uLightDir = p.shader->Uniform("uLightDir");
  p.uLightColor = p.shader->Uniform("uLightColor");
  p.uSky = p.shader->Uniform("uSky");
  p.uGround = p.shader->Uniform("uGround");
  p.uUnlit = p.shader->Uniform("uUnlit");
  return true;
}

bool ScenePass::Init(std::string* error) {
  const std::string vertex = std::string(kVersion) + kVertexInputs;
  if (!BuildProgram(smooth_, "lit", vertex + kSmoothVertex, std::string(kVersion) + kLighting + kSmoothFragment, error) ||
      !BuildProgram(flat_, "lit flat", vertex + kLighting + kFlatVertex, std::string(kVersion) + kFlatFragment, error))
    return false;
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
    // A mirroring model matrix turns the mesh's winding round on screen.
    const bool mirrored = material->cullBackFaces && glm::determinant(glm::mat3(model)) < 0.0f;
    (material->isTransparent() ? transparent_ : opaque_)
        .push_back(Item{mesh, material, &model, tint, depth, mirrored});
  }
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    if (a.material != b.material) return a.material < b.material;
    if (a.mirrored != b.mirrored) return b.mirrored;
    return a.mesh < b.mesh;
  });
  std::stable_sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
    if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
    return a.depth > b.depth;
  });
}

void ScenePass::UseProgram(const Program& p, const Material& m) {
  if (&p != program_) {
    program_ = &p;
    material_ = nullptr;
    glUseProgram(p.shader->id());
  }
  if (&m != material_) {
    material_ = &m;
    glUniform1f(p.uUnlit, m.shader == "Unlit" ? 1.0f : 0.0f);
  }
}

void ScenePass::SetFrameUniforms(const Program& p, const Mat4& viewProj, const Vec3& lightDir, const Vec3& lightColor,
                                 const RenderSettings& ambient) {
  glUseProgram(p.shader->id());
  glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform3f(p.uLightDir, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(p.uLightColor, lightColor.r, lightColor.g, lightColor.b);
  glUniform3f(p.uSky, ambient.ambientSkyColor.r, ambient.ambientSkyColor.g, ambient.ambientSkyColor.b);
  glUniform3f(p.uGround, ambient.ambientGroundColor.r, ambient.ambientGroundColor.g, ambient.ambientGroundColor.b);
}

void ScenePass::UseFaces(bool cull, bool mirrored) {
  if (cull != culling_) {
    culling_ = cull;
    if (cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
  }
  // Which winding GL sees for a front face (Material::cullBackFaces), after the view's mirrored
  // z, and turned round once more by a model that mirrors.
  const GLenum front = mirrored ? GL_CCW : GL_CW;
  if (cull && front != frontFace_) {
    frontFace_ = front;
    glFrontFace(front);
  }
}

void ScenePass::DrawList(const std::vector<Item>& list, std::size_t firstInstance, std::int64_t frame,
                         RenderStats& stats) {
  for (std::size_t i = 0; i < list.size();) {
    std::size_t j = i + 1;
    // Runs of one mesh and material draw as one; transparent items keep their back-to-front
    // order, so only neighbours batch there.
    while (j < list.size() && list[j].mesh == list[i].mesh && list[j].material == list[i].material &&
           list[j].mirrored == list[i].mirrored)
      ++j;
    const GpuMesh* gpu = meshes_.Get(*list[i].mesh, frame);
    if (gpu) {
      UseProgram(gpu->flat ? flat_ : smooth_, *list[i].material);
      UseFaces(list[i].material->cullBackFaces, list[i].mirrored);
      glBindVertexArray(gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
      const GLsizei stride = kFloatsPerInstance * sizeof(float);
      const std::size_t base = instanceOffset_ + (firstInstance + i) * std::size_t(stride);
      auto instanced = [&](GLuint location, GLint size, std::size_t firstFloat) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + firstFloat * sizeof(float)));
        glVertexAttribDivisor(location, 1);
      };
      for (GLuint r = 0; r < 3; ++r) instanced(mesh_attrib::kModelRow0 + r, 4, 4 * r);
      for (GLuint c = 0; c < 3; ++c) instanced(mesh_attrib::kNormalCol0 + c, 3, 12 + 3 * c);
      instanced(mesh_attrib::kTint, 4, 21);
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
  // A scissored clear is drawn as a quad by some drivers (software GL among them); a camera
  // that covers the whole target clears without one.
  const bool whole = x <= 0 && y <= 0 && x + w >= widthPx && y + h >= heightPx;
  if (!whole) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
  }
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

  const Light* light = Light::main(runtime);
  const Vec3 dir = light ? light->direction() : Vec3(0, -1, 0);
  const Vec3 lightColor = light ? Vec3(light->color) * light->intensity : Vec3(0.0f);
  for (const Program* p : {&smooth_, &flat_}) SetFrameUniforms(*p, viewProj, dir, lightColor, RenderSettings::Of(runtime));
  program_ = &flat_;
  material_ = nullptr;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both faces unless a material asks otherwise: meshes come from several builders and are lit
  // by their normals.
  glDisable(GL_CULL_FACE);
  culling_ = false;
  glFrontFace(GL_CCW);
  frontFace_ = GL_CCW;

  // All instances of the camera in one upload; each draw points the instance attributes at its
  // run. The buffer keeps its storage from frame to frame (it only grows), and each camera of a
  // frame writes past the previous one, so no write lands on data a queued draw still reads.
  const std::size_t count = opaque_.size() + transparent_.size();
  instanceData_.resize(count * kFloatsPerInstance);
  float* out = instanceData_.data();
  for (const std::vector<Item>* list : {&opaque_, &transparent_})
    for (const Item& it : *list) {
      WriteInstance(*it.model, it.tint, out);
      out += kFloatsPerInstance;
    }
  if (frame != instanceFrame_) {
    instanceFrame_ = frame;
    instanceEnd_ = 0;
  }
  const std::size_t bytes = instanceData_.size() * sizeof(float);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  if (instanceEnd_ + bytes > instanceCapacity_) {
    // Fresh storage (draws already queued keep the old), big enough for this frame so far twice.
    instanceCapacity_ = std::max<std::size_t>(2 * (instanceEnd_ + bytes), 64 * 1024);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    instanceEnd_ = 0;
  }
  instanceOffset_ = instanceEnd_;
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(instanceOffset_), static_cast<GLsizeiptr>(bytes),
                  instanceData_.data());
  instanceEnd_ += bytes;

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
  UseFaces(false, false);
  glFrontFace(GL_CCW);
}

}  // namespace engine
