// The base of every 3D collider: a scene behaviour that puts a shape into the physics world
// while it is enabled and its scene object is active.
//
// A collider without a rigidbody above it is static. Colliders on a rigidbody's object and on
// its children move with that rigidbody (several of them form one compound body; trigger
// colliders among them follow the body and report overlaps). Changes made through the setters
// reach the world at its next step or query.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct TriangleData;
namespace physics_detail {
struct Body;
struct Access;
}  // namespace physics_detail

enum class ShapeKind { Box, Sphere, Capsule, Mesh, Plane };
enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

// What a collider asks the world to build, in its scene object's frame before scaling.
struct ColliderShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};       // box: full edge lengths
  float radius = 0.5f;   // sphere, capsule
  float height = 2.0f;   // capsule: end to end, caps included
  CapsuleAxis axis = CapsuleAxis::Y;
  const TriangleData* mesh = nullptr;  // mesh: the collider's own copy of the triangles
  std::uint64_t meshVersion = 0;       // mesh: bumped at every replacement
  float cellSize = 0.0f;               // mesh: kept in Bullet as one piece per cell of this size (0: one piece)

  bool operator==(const ColliderShape&) const = default;
};

class Collider : public SceneBehaviour {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // The rigidbody this collider moves with, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  // Whether the collider is in a physics world now.
  bool inWorld() const { return link_.world != nullptr; }
  // The world-space box around the collider as the world last placed it (empty if not in one).
  Bounds bounds() const;

  virtual ColliderShape shape() const = 0;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  Collider() = default;
  // A copy takes the authored fields, never the world's bookkeeping.
  Collider(const Collider& other) : SceneBehaviour(other), isTrigger_(other.isTrigger_) {}

  // Subclasses call this after changing a field of their shape.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Access;

  // The world's side of the collider; never copied.
  struct Link {
    PhysicsWorld* world = nullptr;
    physics_detail::Body* body = nullptr;
    int child = 0;            // index among the body's colliders
    std::uint32_t id = 0;     // unique per registration: lets deferred reports spot a stale one
    bool pending = false;     // registered, waiting for a body
    bool changed = false;     // queued for a shape rebuild
    std::size_t slot = 0;         // index in the world's list of registered colliders
    std::size_t pendingSlot = 0;  // index in the queue of colliders waiting, while pending
    std::size_t changedSlot = 0;  // index in the queue of shape rebuilds, while changed
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) = delete;
  };

  bool isTrigger_ = false;
  Link link_;
};

}  // namespace engine
