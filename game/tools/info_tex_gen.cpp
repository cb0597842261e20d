// The "CSMain" kernel of InfoTexGen: vertex records into texels.
#include "game/tools/info_tex_gen.hpp"

#include "engine/render/compute_buffer.hpp"
#include "engine/render/compute_shader.hpp"
#include "engine/render/render_texture.hpp"
#include "game/tools/vert_info.hpp"

namespace Mallow {

namespace {

void CSMain(const engine::ComputeArgs& args, glm::uvec3 id) {
  const int vertCount = args.GetInt("VertCount");
  engine::RenderTexture* position = args.RWTexture("OutPosition");
  const engine::ComputeBuffer* info = args.Buffer("Info");
  const int v = static_cast<int>(id.x);
  const int f = static_cast<int>(id.y);
  // The textures are F rows high; the dispatch rounds both counts up to whole groups.
  if (v >= vertCount || f >= position->height()) return;
  const int index = f * vertCount + v;
  if (index >= info->count()) return;
  const VertInfo record = info->Get<VertInfo>(index);
  position->SetTexel(v, f, engine::Vec4(record.position, 1.0f));
  args.RWTexture("OutNormal")->SetTexel(v, f, engine::Vec4(record.normal, 1.0f));
  args.RWTexture("OutTangent")->SetTexel(v, f, engine::Vec4(record.tangent, 1.0f));
}

}  // namespace

std::unique_ptr<engine::ComputeShader> MakeInfoTexGen() {
  auto shader = std::make_unique<engine::ComputeShader>("InfoTexGen");
  shader->AddKernel(kInfoTexGenKernel, kInfoTexGenThreads, CSMain,
                    {.buffers = {"Info"}, .textures = {}, .rwTextures = {"OutPosition", "OutNormal", "OutTangent"}});
  return shader;
}

}  // namespace Mallow
