// The figures' look: a low-poly body of parts hung on a small skeleton of bones (hips, torso,
// head, arms, legs), and the clips its controller plays: "Idle", "Run", "Fall" and "Victory".
//
// A figure is modelled one unit tall and scaled to its kind's size; the kinds share the meshes
// and the clips, the sides differ in the material of the body.
#pragma once

#include <memory>

#include "engine/animation/animation_clip.hpp"
#include "engine/core/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace engine {
class AnimationController;
class SceneObject;
}  // namespace engine

namespace content::stage {

// A figure's footprint (the width of its collider on the ground) as a fraction of its height.
inline constexpr float kFigureFootprint = 0.55f;

inline const engine::Vec4 kPlayerColor{0.22f, 0.48f, 0.98f, 1.0f};
inline const engine::Vec4 kEnemyColor{0.92f, 0.26f, 0.22f, 1.0f};

// The meshes, materials and clips every figure of a scene shares.
struct FigureKit {
  std::shared_ptr<engine::Mesh> torso, head, limb;
  std::shared_ptr<engine::Material> player, enemy, skin;
  std::shared_ptr<engine::AnimationClip> idle, run, fall, victory;
};

FigureKit MakeFigureKit();

// Builds the body under `figure`: a "Root" child scaled to `size` (the figure's height), with an
// animation controller whose first state is `firstState` ("Idle", "Run", "Fall", "Victory"). Returns the controller
// (on the root, which the game turns to face the way the figure goes).
engine::AnimationController* BuildFigureBody(engine::SceneObject* figure, const FigureKit& kit, float size,
                                             bool isPlayer, const char* firstState);

// Plays "Fall" once the figure has dropped below the ground's surface.
void AddFallAnimation(engine::SceneObject* figure, engine::AnimationController* animator, float groundHeight);

}  // namespace content::stage
