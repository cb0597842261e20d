// Draws the mesh of its scene object's MeshFilter with a material and per-renderer overrides.
//
// Renderers that are live (enabled, active in a loaded scene) are kept in their run's list that
// the backend walks each frame, so drawing never searches the scene graph. Renderers that share a
// mesh and a material are drawn together as instances.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/material_property_block.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/live_list.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class MeshRenderer : public Behaviour<MeshRenderer> {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Material> material) { SetMaterial(std::move(material)); }
  MeshRenderer(const MeshRenderer& other);
  ~MeshRenderer() override;

  // The material drawn with (held or shared); null draws with the backend's default.
  Material* sharedMaterial() const { return material_; }
  // A material that lives elsewhere and outlives this renderer: renderers sharing it batch.
  void SetSharedMaterial(Material* material);
  // A material this renderer keeps alive (together with the copies made from it).
  void SetMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy of its material (made on first use), for changes that must not
  // reach other renderers. Prefer a property block: it keeps the renderers batched.
  Material* material();

  // Overrides for this renderer alone. Set copies the block in; Get copies it out, replacing
  // what `out` held.
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  void GetPropertyBlock(MaterialPropertyBlock& out) const;
  bool HasPropertyBlock() const { return !block_.isEmpty(); }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  // The mesh to draw this frame: by default the MeshFilter's on the same scene object.
  // Renderers that make their own mesh (a skinned figure's baked pose) override it.
  virtual const Mesh* renderMesh() const;

  // Every live renderer of `runtime`, in no fixed order.
  static const std::vector<MeshRenderer*>& liveRenderers(Runtime& runtime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  using List = LiveList<MeshRenderer, LiveOrder::Any>;

  Material* material_ = nullptr;
  std::shared_ptr<Material> held_;
  MaterialPropertyBlock block_;
  List::Link live_;
};

}  // namespace engine
