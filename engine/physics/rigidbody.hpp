// A rigid body: moves its scene object under gravity, forces and contacts. The colliders on its
// object and on its children give it its shape; without any it still falls.
//
// Settings may be changed at any time. While the body is out of the world (disabled, inactive)
// its velocity is kept and applied when it comes back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct Body;
struct Access;
}  // namespace physics_detail

enum class ForceMode {
  Force,           // mass * distance / s^2, over one step
  Acceleration,    // distance / s^2, over one step, mass ignored
  Impulse,         // mass * distance / s, at once
  VelocityChange,  // distance / s, at once, mass ignored
};

class Rigidbody final : public Behaviour<Rigidbody> {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;  // settings only: Link copies nothing
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);  // kilograms, > 0
  bool isKinematic() const { return isKinematic_; }
  // A kinematic body is moved by its transform only; it pushes dynamic bodies and is not pushed.
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  float drag() const { return drag_; }                // linear damping, 0..1 per second fraction
  float angularDrag() const { return angularDrag_; }
  void SetDrag(float drag);
  void SetAngularDrag(float drag);

  // Rotation locks about the world axes.
  bool freezeRotationX() const { return freeze_[0]; }
  bool freezeRotationY() const { return freeze_[1]; }
  bool freezeRotationZ() const { return freeze_[2]; }
  void SetFreezeRotation(bool x, bool y, bool z);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& velocity);  // wakes the body
  Vec3 angularVelocity() const;            // radians per second about the world axes
  void SetAngularVelocity(const Vec3& velocity);
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

  // Whether the body enters the world asleep: for a body placed at rest on the ground, which
  // then costs nothing until something wakes it (a body that hits it, a change of the ground
  // under it, a velocity or force set, a move of its transform). Applied each time the body
  // enters the world at rest (no velocity kept), not when it is rebuilt while in the world.
  bool startAsleep() const { return startAsleep_; }
  void SetStartAsleep(bool asleep) { startAsleep_ = asleep; }

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Access;

  struct Link {
    PhysicsWorld* world = nullptr;
    physics_detail::Body* body = nullptr;
    bool pending = false;
    std::int64_t enteredAt = -1;  // the world's step count when it was registered
    std::size_t slot = 0;         // index in the world's list of registered rigidbodies
    std::size_t pendingSlot = 0;  // index in the queue of rigidbodies to build, while pending
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) = delete;
  };

  void ApplySettings();  // pushes mass, damping, gravity and locks to the live body

  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool freeze_[3] = {false, false, false};
  bool startAsleep_ = false;
  Vec3 velocity_{0.0f};         // kept while out of the world
  Vec3 angularVelocity_{0.0f};
  Link link_;
};

}  // namespace engine
