// GpuMeshCache: interleaved vertex upload (position, normal, colour) and index checks.
#include "engine/render/gl/gpu_mesh_cache.hpp"

#include <algorithm>
#include <cstring>

#include "engine/render/mesh.hpp"

namespace engine {

namespace {
constexpr std::size_t kStride = 3 * 4 + 3 * 4 + 4;  // position, normal, RGBA8 colour
// A vertex's shading, its normal and colour as the GPU gets them: the bytes after its position.
constexpr std::size_t kShadingOffset = 12;
constexpr std::size_t kShadingBytes = kStride - kShadingOffset;
const unsigned char* ShadingOf(const std::vector<unsigned char>& vertices, std::uint32_t v) {
  return vertices.data() + std::size_t(v) * kStride + kShadingOffset;
}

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
  auto shading = [&](std::uint32_t v) { return ShadingOf(vertexScratch_, v); };
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a >= n || b >= n || c >= n) continue;
    indexScratch_.insert(indexScratch_.end(), {a, b, c});
    flat = flat && std::memcmp(shading(a), shading(b), kShadingBytes) == 0 &&
           std::memcmp(shading(a), shading(c), kShadingBytes) == 0;
  }
  gpu.indexCount = static_cast<GLsizei>(indexScratch_.size());
  gpu.flat = flat;
  // Meshes already sharing most corners (a tessellated ground) are left as they are.
  const bool share = flat && 2 * n > indexScratch_.size();
  if (share) ShareCorners(n);
  const std::vector<unsigned char>& vertices = share ? sharedScratch_ : vertexScratch_;

  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  WriteBuffer(GL_ARRAY_BUFFER, vertices.data(), vertices.size(), gpu.vertexCapacity);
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

void GpuMeshCache::ShareCorners(std::size_t n) {
  const unsigned char* v = vertexScratch_.data();
  auto position = [&](std::uint32_t i) { return v + std::size_t(i) * kStride; };
  auto shading = [&](std::uint32_t i) { return ShadingOf(vertexScratch_, i); };
  constexpr std::uint32_t kNone = ~std::uint32_t(0);
  // Places: the vertices sorted by position, equal positions numbered alike.
  placeOrder_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) placeOrder_[i] = i;
  std::sort(placeOrder_.begin(), placeOrder_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = std::memcmp(position(a), position(b), 12);
    return c != 0 ? c < 0 : a < b;
  });
  placeOf_.resize(n);
  std::uint32_t places = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0 && std::memcmp(position(placeOrder_[k - 1]), position(placeOrder_[k]), 12) != 0) ++places;
    placeOf_[placeOrder_[k]] = places;
  }
  firstAt_.assign(std::size_t(places) + 1, kNone);  // per place: its first shared vertex
  nextAt_.clear();                                  // per shared vertex: the next at its place
  sharedScratch_.clear();
  auto make = [&](std::uint32_t from) {
    const auto id = static_cast<std::uint32_t>(nextAt_.size());
    sharedScratch_.insert(sharedScratch_.end(), position(from), position(from) + kStride);
    const std::uint32_t place = placeOf_[from];
    nextAt_.push_back(firstAt_[place]);
    firstAt_[place] = id;
    return id;
  };
  auto withShading = [&](std::uint32_t corner) {
    for (std::uint32_t id = firstAt_[placeOf_[corner]]; id != kNone; id = nextAt_[id])
      if (std::memcmp(ShadingOf(sharedScratch_, id), shading(corner), kShadingBytes) == 0)
        return id;
    return kNone;
  };
  for (std::size_t t = 0; t < indexScratch_.size(); t += 3) {
    std::uint32_t* tri = &indexScratch_[t];
    // The last corner carries the shading: a corner whose place has it already (the last one
    // first, so that triangles stay as they are where they can), else a new one.
    int last = 2;
    std::uint32_t lastId = kNone;
    for (const int k : {2, 0, 1})
      if ((lastId = withShading(tri[k])) != kNone) {
        last = k;
        break;
      }
    if (lastId == kNone) lastId = make(tri[2]);
    std::uint32_t out[3];
    for (int k = 1; k <= 2; ++k) {  // the other two, in winding order after `last`
      const std::uint32_t corner = tri[(last + k) % 3];
      const std::uint32_t any = firstAt_[placeOf_[corner]];
      out[k - 1] = any != kNone ? any : make(corner);
    }
    out[2] = lastId;
    tri[0] = out[0];
    tri[1] = out[1];
    tri[2] = out[2];
  }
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
