// The parts every fighter template is made of, shared by the game's figures and the battle
// tests' stand-ins: physics first (a rigidbody that never turns, an upright capsule standing on
// the object's origin, the contact reporter), then the entity (the combat record and the
// movement that drives the body and turns the visual root). Two calls, so that a builder can put
// behaviours of its own between them and keep their order on the object.
#pragma once

#include "game/events/shared_types.hpp"

namespace engine {
class AnimationController;
class Rigidbody;
class SceneObject;
}  // namespace engine
namespace Mallow {
class EntityComponent;
}
class CollisionHandler;

struct FighterBody {
  engine::Rigidbody* body = nullptr;
  CollisionHandler* handler = nullptr;
};

struct FighterStats {
  Mallow::CharacterType type = Mallow::CharacterType::Mini;
  int damage = 0;
  int maxHP = 0;
  float speed = 0.0f;  // world units per second
};

// Adds the rigidbody, a capsule of `radius` and `height` whose foot is at the origin, and the
// collision handler.
FighterBody AddFighterBody(engine::SceneObject& object, float radius, float height);

// Adds the entity with a CharacterComponent and a CharacterMovementComponent over `body`,
// turning `animator`'s transform.
Mallow::EntityComponent* AddFighterEntity(engine::SceneObject& object, const FighterBody& body,
                                          engine::AnimationController& animator, const FighterStats& stats);
