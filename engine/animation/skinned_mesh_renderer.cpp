// Linear-blend skinning of a mesh by its bones into a plain mesh.
#include "engine/animation/skinned_mesh_renderer.hpp"

#include "engine/animation/skeleton.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

// Deforms a mesh on the CPU by blending bone matrices. Bind poses are captured once while the
// figure stands in its bind pose; each BakeMesh then combines them with the bones' current
// placement into one matrix per bone, and blends up to four of these for each vertex. Bind poses,
// bones and the mesh's bone indices must therefore stay in the same order.
void SkinnedMeshRenderer::CaptureBindPoses() { bindPoses = ComputeBindPoses(bones, transform()); }

void SkinnedMeshRenderer::OnCloned(const CloneMap& map) {
  for (Transform*& b : bones) map.Remap(b);
  map.Remap(rootBone);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  auto owner = [this] { return sceneObject() ? sceneObject()->name() : std::string("?"); };
  if (!sharedMesh) {
    log::Error("BakeMesh on '" + owner() + "': the skinned renderer has no mesh");
    out.Clear();
    return;
  }
  const Mesh& m = *sharedMesh;
  const std::size_t n = m.vertices.size();
  out.vertices.resize(n);
  // An attribute whose count does not match the vertices is dropped; the emptiness of these arrays
  // then tells the later steps whether to write it.
  out.normals.resize(m.normals.size() == n ? n : 0);
  out.tangents.resize(m.tangents.size() == n ? n : 0);
  out.uv.assign(m.uv.begin(), m.uv.end());
  out.colors.assign(m.colors.begin(), m.colors.end());
  out.triangles.assign(m.triangles.begin(), m.triangles.end());
  out.boneIndices.clear();
  out.boneWeights.clear();

  // Absent bone data is an ordinary case and copies the mesh quietly, while a bind pose mismatch
  // is logged.
  const bool skinned = m.boneIndices.size() == n && m.boneWeights.size() == n;
  const bool posesMatch = bindPoses.size() == bones.size();
  if (skinned && !posesMatch)
    log::Error("BakeMesh on '" + owner() + "': " + std::to_string(bindPoses.size()) + " bind poses for " +
               std::to_string(bones.size()) + " bones; the mesh is written unposed");
  if (!skinned || !posesMatch) {
    out.vertices.assign(m.vertices.begin(), m.vertices.end());
    if (!out.normals.empty()) out.normals.assign(m.normals.begin(), m.normals.end());
    if (!out.tangents.empty()) out.tangents.assign(m.tangents.begin(), m.tangents.end());
    out.RecalculateBounds();
    return;
  }

  // Bind space -> bone (bind pose) -> world (current pose) -> this renderer's space.
  const Mat4 toLocal = transform().worldToLocalMatrix();
  // These scratch arrays belong to the renderer, even though the method is const, so two bakes of
  // one renderer must not overlap.
  skin_.resize(bones.size());
  normal_.resize(bones.size());
  for (std::size_t b = 0; b < bones.size(); ++b) {
    // A null bone's entries only hold its place; the vertex loop skips such bones and never reads
    // them.
    skin_[b] = bones[b] ? toLocal * bones[b]->localToWorldMatrix() * bindPoses[b] : Mat4(0.0f);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // turns the direction (1, 1, 0) into (0.5, 1, 0).
    normal_[b] = glm::transpose(glm::inverse(Mat3(skin_[b])));
  }

  const int boneCount = static_cast<int>(bones.size());
  for (std::size_t v = 0; v < n; ++v) {
    const glm::ivec4 idx = m.boneIndices[v];
    const Vec4 w = m.boneWeights[v];
    float total = 0.0f;
    // Weights 0.5, 0.3 and 0.2 with the third bone missing total 0.8, so the first two count as
    // 0.625 and 0.375. Without this the vertex would be pulled towards the origin.
    for (int k = 0; k < 4; ++k)
      if (w[k] > 0.0f && idx[k] >= 0 && idx[k] < boneCount && bones[static_cast<std::size_t>(idx[k])]) total += w[k];
    if (total <= 0.0f) {
      out.vertices[v] = m.vertices[v];
      if (!out.normals.empty()) out.normals[v] = m.normals[v];
      if (!out.tangents.empty()) out.tangents[v] = m.tangents[v];
      continue;
    }
    Vec3 p(0.0f), nrm(0.0f), tan(0.0f);
    for (int k = 0; k < 4; ++k) {
      // Must accept exactly the influences summed above, or the shares would not add up to one.
      if (!(w[k] > 0.0f) || idx[k] < 0 || idx[k] >= boneCount || !bones[static_cast<std::size_t>(idx[k])]) continue;
      const std::size_t b = static_cast<std::size_t>(idx[k]);
      const float wk = w[k] / total;
      p += wk * Vec3(skin_[b] * Vec4(m.vertices[v], 1.0f));
      if (!out.normals.empty()) nrm += wk * (normal_[b] * m.normals[v]);
      // Tangents lie along the surface, so they take the plain matrix and not the inverse
      // transpose.
      if (!out.tangents.empty()) tan += wk * (Mat3(skin_[b]) * Vec3(m.tangents[v]));
    }
    out.vertices[v] = p;
    if (!out.normals.empty()) {
      const float len = glm::length(nrm);
      // Blending can shorten the sum or cancel it altogether; the bind normal stands in where
      // there is no direction left to normalise.
      out.normals[v] = len > 1e-12f ? nrm / len : m.normals[v];
    }
    if (!out.tangents.empty()) {
      const float len = glm::length(tan);
      out.tangents[v] = Vec4(len > 1e-12f ? tan / len : Vec3(m.tangents[v]), m.tangents[v].w);
    }
  }
  out.RecalculateBounds();
}

}  // namespace engine
