// ClipTextureBake: sizes, textures, records and the kernel dispatch of one clip.
#include "game/tools/clip_texture_bake.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/render/compute_buffer.hpp"
#include "engine/render/compute_shader.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_texture.hpp"
#include "game/tools/info_tex_gen.hpp"

namespace Mallow {

namespace {

// Turns the sampled poses of one clip into three half-float textures with a row per sample and a
// column per vertex. The constructor fixes the row count and makes the cleared textures, Record
// appends one block of vertexCount_ records per sample, and Dispatch uploads the whole list and
// runs the kernel over it. Samples must be recorded in time order and before Dispatch, because a
// record's place in the list alone decides its texel.
std::shared_ptr<engine::RenderTexture> MakeTexture(int width, int height, std::string name) {
  auto texture = std::make_shared<engine::RenderTexture>(width, height, 0, engine::RenderTextureFormat::ARGBHalf);
  texture->name = std::move(name);
  texture->SetEnableRandomWrite(true);
  texture->Create();
  texture->Clear(true, true, engine::Vec4(0.0f));
  return texture;
}

std::string TextureName(std::string_view object, std::string_view clip, std::string_view kind) {
  std::string name(object);
  name.append(".").append(clip).append(".").append(kind);
  return name;
}

}  // namespace

// Doubles from 1 until the value is reached: 700 gives 1024, 1024 stays 1024, and zero or a
// negative value gives 1.
int NextPowerOfTwo(int value) {
  int p = 1;
  while (p < value) p *= 2;
  return p;
}

int BakeFrameCount(float clipLength) {
  const int samples = static_cast<int>(clipLength / 0.05f);
  // A 0.6 s clip counts 12 samples and gets 16 rows, so the real rate is nearer 27 a second than
  // 20.
  return NextPowerOfTwo(std::max(samples, 1));
}

glm::ivec3 BakeDispatchGroups(int vertexCount, int frames, glm::uvec3 threads) {
  // The added 1 covers the remainder of the integer division: 100 vertices at 8 threads give 13
  // groups, or 104 columns. An exact 64 gives 9 groups, one to spare, whose threads the kernel
  // turns away.
  return {vertexCount / static_cast<int>(threads.x) + 1, frames / static_cast<int>(threads.y) + 1, 1};
}

ClipTextureBake::ClipTextureBake(std::string_view objectName, std::string_view clipName, float clipLength,
                                 int vertexCount, std::string_view tangentSuffix)
    : vertexCount_(vertexCount) {
  result_.clipName = std::string(clipName);
  result_.clipLength = clipLength;
  result_.frames = BakeFrameCount(clipLength);
  result_.vertexCount = vertexCount;
  const int w = NextPowerOfTwo(vertexCount);
  result_.positions = MakeTexture(w, result_.frames, TextureName(objectName, clipName, "posTex"));
  result_.normals = MakeTexture(w, result_.frames, TextureName(objectName, clipName, "normTex"));
  result_.tangents = MakeTexture(w, result_.frames, TextureName(objectName, clipName, tangentSuffix));
  // The clamp keeps a negative count from becoming a huge unsigned size.
  records_.reserve(static_cast<std::size_t>(result_.frames) * static_cast<std::size_t>(std::max(vertexCount, 0)));
}

int ClipTextureBake::width() const { return result_.positions->width(); }

void ClipTextureBake::Record(const engine::Mesh& baked) { Record(baked.vertices, baked.normals, baked.tangents); }

void ClipTextureBake::Record(const std::vector<engine::Vec3>& vertices, const std::vector<engine::Vec3>& normals,
                             const std::vector<engine::Vec4>& tangents) {
  // Runs vertexCount_ times whatever the array sizes, since a short block would shift the records
  // of every later sample into wrong texels.
  for (int v = 0; v < vertexCount_; ++v) {
    const auto i = static_cast<std::size_t>(v);
    VertInfo record{};
    if (i < vertices.size()) record.position = vertices[i];
    if (i < normals.size()) record.normal = normals[i];
    if (i < tangents.size()) record.tangent = engine::Vec3(tangents[i]);
    records_.push_back(record);
  }
}

bool ClipTextureBake::Dispatch(engine::ComputeShader& infoTexGen) {
  // Reached when nothing was recorded or the vertex count is zero.
  if (records_.empty()) {
    engine::log::Error("texture bake of '" + result_.clipName + "': no vertex records to write");
    return false;
  }
  const int kernel = infoTexGen.FindKernel(kInfoTexGenKernel);
  if (kernel < 0) return false;
  engine::ComputeBuffer buffer(static_cast<int>(records_.size()), static_cast<int>(sizeof(VertInfo)));
  buffer.SetData(records_);
  result_.records = static_cast<int>(records_.size());
  unsigned x = 0, y = 0, z = 0;
  // Asking the shader for its group size keeps the group count right if the kernel's declared
  // threads change.
  infoTexGen.GetKernelThreadGroupSizes(kernel, x, y, z);
  infoTexGen.SetInt("VertCount", vertexCount_);
  infoTexGen.SetBuffer(kernel, "Info", &buffer);
  infoTexGen.SetTexture(kernel, "OutPosition", result_.positions.get());
  infoTexGen.SetTexture(kernel, "OutNormal", result_.normals.get());
  infoTexGen.SetTexture(kernel, "OutTangent", result_.tangents.get());
  result_.dispatchGroups = BakeDispatchGroups(vertexCount_, result_.frames, {x, y, z});
  result_.dispatched =
      infoTexGen.Dispatch(kernel, result_.dispatchGroups.x, result_.dispatchGroups.y, result_.dispatchGroups.z);
  // The shader keeps no binding to what this bake owns.
  infoTexGen.SetBuffer(kernel, "Info", nullptr);
  infoTexGen.SetTexture(kernel, "OutPosition", nullptr);
  infoTexGen.SetTexture(kernel, "OutNormal", nullptr);
  infoTexGen.SetTexture(kernel, "OutTangent", nullptr);
  buffer.Release();
  return result_.dispatched;
}

}  // namespace Mallow
