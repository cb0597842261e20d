// GPU copies of meshes: vertex and index buffers in a vertex array per mesh, uploaded on first
// use and again whenever Mesh::version() changes (the ground's mesh changes every frame).
// Copies not drawn for a while are freed, which also frees those of destroyed meshes.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gl/gl.hpp"

namespace engine {

class Mesh;

// Vertex attribute locations shared by the mesh buffers and the scene shaders.
namespace mesh_attrib {
constexpr GLuint kPosition = 0, kNormal = 1, kColor = 2;
constexpr GLuint kModelRow0 = 3;   // per instance: the model matrix's first three rows (3..5)
constexpr GLuint kNormalCol0 = 6;  // per instance: the normal matrix's three columns (6..8)
constexpr GLuint kTint = 9;        // per instance: the colour
}  // namespace mesh_attrib

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  // Every triangle's three corners carry the same normal and colour: the surface is lit the
  // same all over each triangle, so it can be lit once per vertex and drawn flat.
  bool flat = false;
  std::size_t vertexCapacity = 0, indexCapacity = 0;  // bytes of the buffers' storage
  std::uint64_t version = 0;
  std::int64_t lastUsedFrame = 0;
};

class GpuMeshCache {
 public:
  GpuMeshCache() = default;
  ~GpuMeshCache();
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;

  // The up-to-date GPU copy of `mesh`, or null when it has nothing to draw.
  const GpuMesh* Get(const Mesh& mesh, std::int64_t frame);
  // Frees the copies not used in the last `idleFrames` frames.
  void Evict(std::int64_t frame, std::int64_t idleFrames);
  void Clear();

  int uploads() const { return uploads_; }  // since construction
  std::size_t size() const { return meshes_.size(); }

 private:
  void Upload(const Mesh& mesh, GpuMesh& gpu);
  // For a flat mesh that lists corners on their own: one vertex per place and shading, each
  // triangle turned (its winding kept) so that its last corner, whose values a flat output
  // takes, carries its shading. Fewer vertices go through the vertex shader.
  void ShareCorners(std::size_t vertexCount);

  std::vector<unsigned char> sharedScratch_;
  std::vector<std::uint32_t> placeOrder_, placeOf_, firstAt_, nextAt_;

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<unsigned char> vertexScratch_;
  std::vector<std::uint32_t> indexScratch_;
  std::vector<Vec3> normalScratch_;
  int uploads_ = 0;
};

}  // namespace engine
