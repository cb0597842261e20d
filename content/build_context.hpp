// The pieces the game scene is built from, each filling its part of GameMain's shared state.
#pragma once

#include <memory>
#include <string>

#include "content/content_data.hpp"
#include "content/scene_assets.hpp"
#include "engine/core/math.hpp"
#include "game/frame/game_stat.hpp"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace Mallow {
class FadeLayer;
}
class HoleComponent;

namespace content {

inline const engine::Vec4 kGroundColor{0.42f, 0.66f, 0.36f, 1.0f};
inline const engine::Vec4 kPlayerColor{0.25f, 0.45f, 0.95f, 1.0f};
inline const engine::Vec4 kEnemyColor{0.90f, 0.25f, 0.22f, 1.0f};
inline const engine::Vec4 kFigureColor{0.95f, 0.80f, 0.35f, 1.0f};

struct BuildContext {
  engine::Scene& scene;
  const GameContent& content;
  SceneAssets& assets;
  Mallow::GameStat& stat;
  HoleComponent* hole = nullptr;  // set by BuildHoleAndReceiver; the interface adds its gauges
};

// A renderer of `mesh` in `color` on `object` (the mesh is kept by the scene's assets).
void AddMesh(BuildContext& c, engine::SceneObject* object, std::shared_ptr<engine::Mesh> mesh, const engine::Vec4& color);

// Camera, light, attack-phase camera mount.
void BuildWorld(BuildContext& c);
// The flat model, the hole's outline holder and the collision mesh of the ground, drawn too.
void BuildGround(BuildContext& c);
// The hole (an entity in the scene, with its trigger and arrow) and the receiver under the ground.
void BuildHoleAndReceiver(BuildContext& c);
// A level template per level file, with its figures as entities.
void BuildLevels(BuildContext& c);
// Templates of the fighting figures, the release flights and the two UI effects.
void BuildTemplates(BuildContext& c);
// The canvas: coins, the hole's gauges, the upgrade panel, the attack panel, the end panels.
void BuildInterface(BuildContext& c);
// The fade overlay on a canvas of its own above everything.
Mallow::FadeLayer* BuildFadeOverlay(BuildContext& c);

}  // namespace content
