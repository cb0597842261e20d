// What a contact-begin callback receives: the other party and the points where they touch.
#pragma once

#include <array>

#include "engine/core/math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
  Vec3 point{0.0f};          // world position, midway between the two surfaces
  Vec3 normal{0.0f, 1.0f, 0.0f};  // unit, from the other collider toward this one
  float separation = 0.0f;   // negative when the colliders overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// The record passed to SceneBehaviour::OnCollisionEnter, seen from the receiver's side.
struct Collision {
  static constexpr int kMaxContacts = 4;  // a contact manifold keeps at most four points

  Collider* collider = nullptr;        // the other collider
  SceneObject* sceneObject = nullptr;  // the other collider's scene object
  Rigidbody* rigidbody = nullptr;      // the other collider's rigidbody, null for a static one
  int contactCount = 0;
  std::array<ContactPoint, kMaxContacts> contacts{};

  const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<std::size_t>(i)); }
};

}  // namespace engine
