// GpuMeshCache: interleaved vertex upload (position, normal, colour) and index checks.
#include "engine/render/gl/gpu_mesh_cache.hpp"

#include <algorithm>
#include <cstring>

#include "engine/render/mesh.hpp"

namespace engine {

namespace {
constexpr std::size_t kStride = 3 * 4 + 3 * 4 + 4;  // position, normal, RGBA8 colour

unsigned char ToByte(float v) { return static_cast<unsigned char>(Clamp01(v) * 255.0f + 0.5f); }

// Writes `bytes` into the bound buffer, keeping its storage while it is big enough: a mesh
// rebuilt every frame (the ground) then costs the driver no new allocation per upload. The
// first upload of a size gets exact storage, so meshes uploaded once hold no slack.
void WriteBuffer(GLenum target, const void* data, std::size_t bytes, std::size_t& capacity) {
  if (bytes > capacity || capacity == 0) {
    capacity = capacity == 0 ? bytes : std::max(bytes, capacity + capacity / 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), capacity == bytes ? data : nullptr, GL_DYNAMIC_DRAW);
    if (capacity == bytes) return;
  }
  if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
}  // namespace

GpuMeshCache::~GpuMeshCache() { Clear(); }

void GpuMeshCache::Clear() {
  for (auto& [mesh, gpu] : meshes_) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ebo);
  }
  meshes_.clear();
}

const GpuMesh* GpuMeshCache::Get(const Mesh& mesh, std::int64_t frame) {
  GpuMesh& gpu = meshes_[&mesh];
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ebo);
  }
  if (gpu.version != mesh.version()) Upload(mesh, gpu);
  gpu.lastUsedFrame = frame;
  return gpu.indexCount > 0 ? &gpu : nullptr;
}

void GpuMeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
  ++uploads_;
  gpu.version = mesh.version();
  const std::size_t n = mesh.vertices.size();
  const bool hasNormals = mesh.normals.size() == n;
  const bool hasColors = mesh.colors.size() == n;
  if (!hasNormals) AreaWeightedNormals(mesh, normalScratch_);
  const std::vector<Vec3>& normals = hasNormals ? mesh.normals : normalScratch_;

  vertexScratch_.resize(n * kStride);
  unsigned char* p = vertexScratch_.data();
  for (std::size_t i = 0; i < n; ++i, p += kStride) {
    std::memcpy(p, &mesh.vertices[i], 12);
    std::memcpy(p + 12, &normals[i], 12);
    const Vec4 c = hasColors ? mesh.colors[i] : Vec4(1.0f);
    p[24] = ToByte(c.r);
    p[25] = ToByte(c.g);
    p[26] = ToByte(c.b);
    p[27] = ToByte(c.a);
  }
  // Triangles that point past the vertices are dropped rather than handed to the GPU.
  indexScratch_.clear();
  bool flat = true;
  auto shading = [&](std::uint32_t v) { return vertexScratch_.data() + std::size_t(v) * kStride + 12; };
  constexpr std::size_t kShadingBytes = kStride - 12;  // normal and colour, as the GPU gets them
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a >= n || b >= n || c >= n) continue;
    indexScratch_.insert(indexScratch_.end(), {a, b, c});
    flat = flat && std::memcmp(shading(a), shading(b), kShadingBytes) == 0 &&
           std::memcmp(shading(a), shading(c), kShadingBytes) == 0;
  }
  gpu.indexCount = static_cast<GLsizei>(indexScratch_.size());
  gpu.flat = flat;

  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  WriteBuffer(GL_ARRAY_BUFFER, vertexScratch_.data(), vertexScratch_.size(), gpu.vertexCapacity);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  WriteBuffer(GL_ELEMENT_ARRAY_BUFFER, indexScratch_.data(), indexScratch_.size() * 4, gpu.indexCapacity);
  glEnableVertexAttribArray(mesh_attrib::kPosition);
  glVertexAttribPointer(mesh_attrib::kPosition, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(mesh_attrib::kNormal);
  glVertexAttribPointer(mesh_attrib::kNormal, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(mesh_attrib::kColor);
  glVertexAttribPointer(mesh_attrib::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(24));
  glBindVertexArray(0);
}

void GpuMeshCache::Evict(std::int64_t frame, std::int64_t idleFrames) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frame - it->second.lastUsedFrame > idleFrames) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
