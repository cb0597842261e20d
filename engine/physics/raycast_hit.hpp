// The result of a ray cast or segment test.
#pragma once

#include "engine/core/math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct RaycastHit {
  Vec3 point{0.0f};   // world position of the hit
  Vec3 normal{0.0f};  // unit surface normal at the hit, facing the ray's origin side
  float distance = 0.0f;  // from the ray's origin along its (unit) direction
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const;      // the collider's rigidbody, null for a static collider
  SceneObject* sceneObject() const;  // the collider's scene object
};

// Whether casts report trigger colliders: as the world's `queriesHitTriggers` says, or always,
// or never.
enum class TriggerQuery { UseGlobal, Collide, Ignore };

}  // namespace engine
