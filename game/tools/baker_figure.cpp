// The skinned renderer a baker bakes.
#include "game/tools/baker_figure.hpp"

#include <string>

#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace Mallow {

// Vets the figure before a bake starts: a single renderer is looked up, and if its mesh is absent
// or has no vertices the caller gets null after a logged error, so callers must test the result.
const engine::SkinnedMeshRenderer* FindBakedSkin(const engine::SceneObject& figure, std::string_view baker) {
  const auto* skin = figure.GetBehaviourInChildren<engine::SkinnedMeshRenderer>();
  if (skin && skin->sharedMesh && !skin->sharedMesh->vertices.empty()) return skin;
  engine::log::Error(std::string(baker) + " on '" + figure.name() +
                     "': no skinned mesh renderer with a mesh on the object or its children; nothing baked");
  return nullptr;
}

}  // namespace Mallow
