// The physics internals' door to the private bookkeeping of colliders and rigidbodies.
#pragma once

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::physics_detail {

// The accessors return references into the objects themselves, so a write through them changes the
// live bookkeeping.
struct Access {
  using ColliderLink = Collider::Link;
  using RigidbodyLink = Rigidbody::Link;
  static Collider::Link& link(Collider& c) { return c.link_; }
  static const Collider::Link& link(const Collider& c) { return c.link_; }
  static Rigidbody::Link& link(Rigidbody& r) { return r.link_; }
  static const Rigidbody::Link& link(const Rigidbody& r) { return r.link_; }
  // CreateRigidBody calls this both before and after adding the body to the world.
  static void ApplySettings(Rigidbody& r) { r.ApplySettings(); }
  // Carries motion across a rebuild: BuildRigidBody saves the old body's velocity here and
  // CreateRigidBody gives it to the new one.
  static Vec3& storedVelocity(Rigidbody& r) { return r.velocity_; }
  static Vec3& storedAngularVelocity(Rigidbody& r) { return r.angularVelocity_; }
};

using ColliderLink = Access::ColliderLink;
using RigidbodyLink = Access::RigidbodyLink;

// Null while the collider is outside a world or waiting for its body.
inline Body* BodyOf(const Collider& c) { return Access::link(c).body; }
inline Body* BodyOf(const Rigidbody& r) { return Access::link(r).body; }

}  // namespace engine::physics_detail
