// MeshRenderer: materials, property blocks and the run's list of live renderers.
#include "engine/render/mesh_renderer.hpp"

#include "engine/render/mesh_filter.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

// Switches a renderer between borrowed and owned materials, stores its overrides by value, and
// enters or leaves the run's live list as it is enabled and disabled. A copy shares the held
// material but starts with a fresh live_ link, so it joins the list only through its own OnEnable.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour<MeshRenderer>(other), material_(other.material_), held_(other.held_), block_(other.block_) {}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetSharedMaterial(Material* material) {
  held_.reset();
  material_ = material;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
  held_ = std::move(material);
  material_ = held_.get();
}

Material* MeshRenderer::material() {
  // Sole ownership is the test: a shared material leaves held_ empty and a copied renderer raises
  // the count, and both cases take a new copy.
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

const std::vector<MeshRenderer*>& MeshRenderer::liveRenderers(Runtime& runtime) {
  return runtime.State<List>().items();
}

void MeshRenderer::OnEnable() {
  if (Runtime* rt = runtime()) rt->State<List>().Add(this, live_);
}

void MeshRenderer::OnDisable() { live_.Leave(); }

}  // namespace engine
