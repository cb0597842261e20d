// The pieces "GameScene" is built from, each filling its part of GameMain's shared state.
#pragma once

#include <memory>
#include <vector>

#include "content/game/figure_model.hpp"
#include "content/game/game_data.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene_behaviour.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/frame/game_stat.hpp"

namespace engine {
class RectTransform;
class Scene;
}
namespace Mallow {
class FadeLayer;
}
class HoleComponent;

namespace content::game {

class LevelReadout;
class PhaseHints;

// What a built scene keeps alive besides its scene objects: the templates kept out of play and
// the meshes and materials that renderers share. Dropped with the scene.
class StageAssets : public engine::Behaviour<StageAssets> {
 public:
  StageAssets() = default;
  // A copy holds nothing: the assets belong to the scene that built them.
  StageAssets(const StageAssets& other) : engine::Behaviour<StageAssets>(other) {}

  engine::SceneObject* Keep(std::unique_ptr<engine::SceneObject> object) {
    templates.push_back(std::move(object));
    return templates.back().get();
  }

  std::vector<std::unique_ptr<engine::SceneObject>> templates;
  std::unique_ptr<engine::Mesh> authoredGround;  // the ground before its first opening
  std::shared_ptr<const GameData> data;
  FigureKit kit;
};

struct StageBuild {
  engine::Scene& scene;
  const GameData& data;
  StageAssets& assets;
  Mallow::GameStat& stat;
  HoleComponent* hole = nullptr;  // set by BuildHole; the panels add its gauges
  LevelReadout* levelReadout = nullptr;  // set by BuildPanels; given the GameMain last
  PhaseHints* hints = nullptr;           // likewise
  const engine::RectTransform* upgradePanel = nullptr;  // set by BuildPanels
};

// A renderer of `mesh` in `color` on `object`.
void AddMesh(engine::SceneObject* object, std::shared_ptr<engine::Mesh> mesh, const engine::Vec4& color);

void BuildWorld(StageBuild& b);        // camera, attack camera mount, light, backdrop
void BuildGround(StageBuild& b);       // flat model, hole outline holder, collision mesh (drawn)
void BuildHole(StageBuild& b);         // the hole entity (trigger, rim, inside, arrow) and the receiver
void BuildLevels(StageBuild& b);       // a level template per level file
void BuildTemplates(StageBuild& b);    // fighters, release flights, the two effects
void BuildPanels(StageBuild& b);       // coins, gauges, upgrade, attack and end panels
Mallow::FadeLayer* BuildFade(StageBuild& b);  // the overlay on the top canvas

}  // namespace content::game
