// What a built scene keeps alive besides its scene objects: the templates kept out of play, and
// the meshes and clips that renderers and controllers share. Dropped with the scene.
#pragma once

#include <memory>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "engine/scene/scene_object.hpp"

namespace content {

struct GameContent;

class SceneAssets : public engine::Behaviour<SceneAssets> {
 public:
  SceneAssets() = default;
  // A copy holds nothing: the assets belong to the scene that built them.
  SceneAssets(const SceneAssets& other) : engine::Behaviour<SceneAssets>(other) {}

  // Keeps a detached template and returns it.
  engine::SceneObject* Keep(std::unique_ptr<engine::SceneObject> object) {
    templates.push_back(std::move(object));
    return templates.back().get();
  }

  std::vector<std::unique_ptr<engine::SceneObject>> templates;
  std::vector<std::shared_ptr<const engine::Mesh>> meshes;
  std::unique_ptr<engine::Mesh> authoredGround;  // the ground before its first opening
  std::shared_ptr<const GameContent> content;  // the data the scene was built from
};

}  // namespace content
