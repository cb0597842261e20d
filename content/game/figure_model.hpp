// The figures' look: a low-poly body of parts hung on a small skeleton of bones (hips, torso,
// head, arms, legs), and the clips its controller plays: "Idle", "Run", "Fall" and "Victory".
//
// A figure is modelled one unit tall and scaled to its kind's size; the kinds share the meshes
// and the clips. The body's colour tells the side (blues for the player, reds for the enemy) and,
// in shade, the kind; the kinds also differ in build (a small one has a big head, a big one a
// helmet).
#pragma once

#include <memory>

#include "engine/animation/animation_clip.hpp"
#include "engine/core/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "game/events/shared_types.hpp"

namespace engine {
class AnimationController;
class SceneObject;
class Transform;
}  // namespace engine

namespace content::game {

// A fighter's footprint (the width it takes on the arena's floor) as a fraction of its height.
inline constexpr float kFigureFootprint = 0.55f;

// A standing figure's girth: the radius of its body, arm to arm, as a fraction of its height. A
// figure on the ground collides as an upright capsule of this radius, so it stands on the point
// under its feet and is as wide as it looks: it drops once its feet are over the opening, and one
// wider than the opening sinks in up to its middle and rests against the rim.
inline constexpr float kFigureGirth = 0.39f;

inline float FigureGirthRadius(float size) { return kFigureGirth * size; }
// Whether a figure of height `size` drops through an opening of `holeRadius`.
inline bool FitsThroughOpening(float size, float holeRadius) { return FigureGirthRadius(size) < holeRadius; }

// Body colours by kind (Mini, Medium, Big), one set per side.
inline const engine::Vec4 kPlayerColors[3] = {
    {0.30f, 0.78f, 0.95f, 1.0f}, {0.22f, 0.48f, 0.98f, 1.0f}, {0.42f, 0.30f, 0.90f, 1.0f}};
inline const engine::Vec4 kEnemyColors[3] = {
    {0.98f, 0.52f, 0.25f, 1.0f}, {0.92f, 0.26f, 0.22f, 1.0f}, {0.68f, 0.12f, 0.22f, 1.0f}};
inline const engine::Vec4 kPlayerColor = kPlayerColors[1];
inline const engine::Vec4 kEnemyColor = kEnemyColors[1];

// The meshes, materials and clips every figure of a scene shares.
struct FigureKit {
  std::shared_ptr<engine::Mesh> torso, head, limb, helmet;
  std::shared_ptr<engine::Mesh> base;  // a fighter's side-coloured ring on the floor, one unit across its height
  std::shared_ptr<engine::Material> player[3], enemy[3], skin, metal, playerBase, enemyBase;
  std::shared_ptr<engine::AnimationClip> idle, run, fall, victory;
};

FigureKit MakeFigureKit();

// Builds the body under `figure`: a "Root" child scaled to `size` (the figure's height), with an
// animation controller whose first state is `firstState` ("Idle", "Run", "Fall", "Victory"). Returns the controller
// (on the root, which the game turns to face the way the figure goes).
engine::AnimationController* BuildFigureBody(engine::SceneObject* figure, const FigureKit& kit, float size,
                                             Mallow::CharacterType kind, bool isPlayer, const char* firstState);

// Lays a fighter's base under `figure` (height `size`): a flat ring in its side's colour, unlit so
// it reads on the floor from far away and a crowd shows as separate figures, not one blob.
void AddFighterBase(engine::SceneObject* figure, const FigureKit& kit, float size, bool isPlayer);

// Plays "Fall" once the figure has dropped below the ground's surface, and tips the model of a
// figure of height `size` into the hole (`hole`'s middle) and shrinks it away as it sinks.
void AddFallAnimation(engine::SceneObject* figure, engine::AnimationController* animator, float groundHeight, float size,
                      const engine::Transform* hole);

}  // namespace content::game
