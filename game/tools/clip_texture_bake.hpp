// The bake of one clip that the three animation bakers share: the sample count and texture size
// for a clip, the three textures, the record list filled one sample at a time, and the dispatch
// of the texture kernel over it.
//
//   ClipTextureBake bake(objectName, clipName, clip.length, vertexCount, kTangentTexSuffix);
//   for (int f = 0; f < bake.frames(); ++f) { PoseAt(f); skin.BakeMesh(mesh); bake.Record(mesh); }
//   bake.Dispatch(*infoTexGen);
//   BakedClipTextures result = bake.Result();
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "game/tools/vert_info.hpp"

namespace engine {
class ComputeShader;
class Mesh;
class RenderTexture;
}  // namespace engine

namespace Mallow {

// The smallest power of two not less than `value` (1 for values below 2).
int NextPowerOfTwo(int value);
// Samples of a clip: about 20 a second (its length over 0.05 s, truncated), rounded up to a power
// of two. A clip shorter than 0.05 s gets one sample, its first pose.
int BakeFrameCount(float clipLength);
// Groups for a kernel of `threads` over V vertices and F samples: V / x + 1, F / y + 1, 1.
glm::ivec3 BakeDispatchGroups(int vertexCount, int frames, glm::uvec3 threads);

// Tangent texture suffixes: the bakers of whole animations say "tangentTex", the clip baker "tanTex".
inline constexpr const char* kTangentTexSuffix = "tangentTex";
inline constexpr const char* kTanTexSuffix = "tanTex";

// What one clip's bake made.
struct BakedClipTextures {
  std::string clipName;
  int frames = 0;       // F: rows
  int vertexCount = 0;  // V: columns written (the textures are W wide)
  float clipLength = 0.0f;
  int records = 0;  // F x V vertex records handed to the kernel
  glm::ivec3 dispatchGroups{0};
  bool dispatched = false;  // false when the kernel refused to run (logged)
  std::shared_ptr<engine::RenderTexture> positions;  // "{object}.{clip}.posTex"
  std::shared_ptr<engine::RenderTexture> normals;    // "{object}.{clip}.normTex"
  std::shared_ptr<engine::RenderTexture> tangents;   // "{object}.{clip}.tangentTex" or ".tanTex"
};

class ClipTextureBake {
 public:
  // Makes the clip's three textures (W x F, four half floats a texel, random write, cleared).
  ClipTextureBake(std::string_view objectName, std::string_view clipName, float clipLength, int vertexCount,
                  std::string_view tangentSuffix);

  int frames() const { return result_.frames; }
  int width() const;
  int samplesRecorded() const { return static_cast<int>(records_.size()) / (vertexCount_ > 0 ? vertexCount_ : 1); }

  // Appends one sample: the record of each of the first V vertices of a baked mesh (missing
  // normals or tangents read as zero).
  void Record(const engine::Mesh& baked);
  // The same from arrays taken out of the mesh once for the whole sample.
  void Record(const std::vector<engine::Vec3>& vertices, const std::vector<engine::Vec3>& normals,
              const std::vector<engine::Vec4>& tangents);

  // Uploads the records to a buffer, binds it and the textures to "CSMain", dispatches and
  // releases the buffer. The textures keep what the kernel wrote.
  bool Dispatch(engine::ComputeShader& infoTexGen);

  const BakedClipTextures& result() const { return result_; }

 private:
  int vertexCount_;
  std::vector<VertInfo> records_;
  BakedClipTextures result_;
};


}  // namespace Mallow
