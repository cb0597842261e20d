// MeshRenderer: materials, property blocks and the list of live renderers.
#include "engine/render/mesh_renderer.hpp"

#include "engine/render/mesh_filter.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {
std::vector<MeshRenderer*>& Live() {
  static std::vector<MeshRenderer*> list;
  return list;
}
}  // namespace

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour<MeshRenderer>(other), material_(other.material_), held_(other.held_), block_(other.block_) {}

MeshRenderer::~MeshRenderer() { Unlist(); }

void MeshRenderer::SetSharedMaterial(Material* material) {
  held_.reset();
  material_ = material;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
  held_ = std::move(material);
  material_ = held_.get();
}

Material* MeshRenderer::material() {
  if (held_ && held_.use_count() == 1) return material_;
  SetMaterial(material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>());
  return material_;
}

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
void MeshRenderer::GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }

const Mesh* MeshRenderer::renderMesh() const {
  const MeshFilter* f = sceneObject() ? sceneObject()->GetBehaviour<MeshFilter>() : nullptr;
  return f ? f->mesh() : nullptr;
}

const std::vector<MeshRenderer*>& MeshRenderer::liveRenderers() { return Live(); }

void MeshRenderer::OnEnable() {
  if (listIndex_ >= 0) return;
  listIndex_ = static_cast<int>(Live().size());
  Live().push_back(this);
}

void MeshRenderer::OnDisable() { Unlist(); }

void MeshRenderer::Unlist() {
  if (listIndex_ < 0) return;
  auto& list = Live();
  MeshRenderer* last = list.back();
  list[static_cast<std::size_t>(listIndex_)] = last;
  last->listIndex_ = listIndex_;
  list.pop_back();
  listIndex_ = -1;
}

}  // namespace engine
