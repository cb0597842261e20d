// Rigidbody: settings pushed to its Bullet body, velocities, forces, sleeping.
#include "engine/physics/rigidbody.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/runtime.hpp"

namespace engine {

using physics_detail::ToBt;
using physics_detail::ToVec3;

namespace {
// Null means there is no Bullet body to push to. The setters then only store their values, which
// `ApplySettings` can push once a body exists.
btRigidBody* Live(const physics_detail::Body* b) { return b ? b->rigid() : nullptr; }
// Applied only when pushing, so `drag()` still returns what was set: 1.5 reaches Bullet as 1, and
// NaN or infinity as 0.
float Damping(float d) { return std::isfinite(d) ? std::clamp(d, 0.0f, 1.0f) : 0.0f; }
}  // namespace

Rigidbody::~Rigidbody() {
  if (link_.world) link_.world->impl_->Unregister(*this);
}

void Rigidbody::OnEnable() {
  // Without a runtime or a physics world in it the rigidbody stays unregistered.
  if (Runtime* rt = runtime())
    if (PhysicsWorld* w = rt->GetService<PhysicsWorld>()) w->impl_->Register(*this);
}

void Rigidbody::OnDisable() {
  if (link_.world) link_.world->impl_->Unregister(*this);
}

// Pushes every setting at once, so a setter can store its value and call this without knowing
// which others depend on it. Does nothing without a live body.
void Rigidbody::ApplySettings() {
  btRigidBody* rb = Live(link_.body);
  if (!rb) return;
  if (isKinematic_) {
    // Bullet treats zero mass as infinite: contacts and forces cannot move the body.
    rb->setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(mass_, mass_, mass_);  // a body without colliders spins like a unit box
    const btCollisionShape* shape = rb->getCollisionShape();
    // An empty compound has no extent to derive an inertia from, so the value set above is kept.
    const bool empty = shape->isCompound() && static_cast<const btCompoundShape*>(shape)->getNumChildShapes() == 0;
    if (!empty) shape->calculateLocalInertia(mass_, inertia);
    rb->setMassProps(mass_, inertia);
    // `setMassProps` changes only the local inertia; the world-space tensor has to be refreshed
    // from it.
    rb->updateInertiaTensor();
  }
  rb->setDamping(Damping(drag_), Damping(angularDrag_));
  rb->setAngularFactor(btVector3(freeze_[0] ? 0.0f : 1.0f, freeze_[1] ? 0.0f : 1.0f, freeze_[2] ? 0.0f : 1.0f));
  // Locked about every axis the body never spins (its spin is kept at zero), and Bullet's
  // gyroscopic term, a Newton step per body and step, would only ever add zero to it.
  const bool locked = freeze_[0] && freeze_[1] && freeze_[2];
  rb->setFlags(locked ? rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                      : rb->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  if (useGravity_ && !isKinematic_) {
    // With the flag cleared, the body follows the world's gravity; with it set, Bullet does not
    // overwrite the body's own value when the world's gravity is applied. `setGravity` comes after
    // the mass because Bullet multiplies the acceleration by the current mass.
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(ToBt(link_.world->gravity()));
  } else {
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
}

void Rigidbody::SetMass(float mass) {
  // The negated test also catches NaN. A refused mass leaves the previous one in force.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    log::Error("Rigidbody: mass must be a positive number of kilograms");
    return;
  }
  mass_ = mass;
  ApplySettings();
}

void Rigidbody::SetKinematic(bool kinematic) {
  // An unchanged value must not reach `KindChanged`, which the world handles as a switch between
  // kinematic and dynamic.
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (link_.world) link_.world->impl_->KindChanged(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  useGravity_ = useGravity;
  ApplySettings();
  // Bullet does not integrate a sleeping body, so without this it would ignore the new setting
  // until something else woke it.
  WakeUp();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  ApplySettings();
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  ApplySettings();
}

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z) {
  freeze_[0] = x;
  freeze_[1] = y;
  freeze_[2] = z;
  // The kept spin is cleared as well, so that a locked axis does not regain it from the stored
  // value.
  for (int i = 0; i < 3; ++i)
    if (freeze_[i]) angularVelocity_[i] = 0.0f;
  if (btRigidBody* rb = Live(link_.body)) {
    // Drop the spin about the locked axes at once, as a lock applied mid-spin would.
    btVector3 w = rb->getAngularVelocity();
    if (x) w.setX(0);
    if (y) w.setY(0);
    if (z) w.setZ(0);
    rb->setAngularVelocity(w);
  }
  ApplySettings();
}

Vec3 Rigidbody::velocity() const {
  // While the body is live Bullet holds the true velocity; `velocity_` is only the last value
  // stored here.
  if (btRigidBody* rb = Live(link_.body)) return ToVec3(rb->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  // A kinematic body is moved by its transform, so the value is stored but not given to Bullet.
  if (btRigidBody* rb = Live(link_.body); rb && !isKinematic_) {
    rb->setLinearVelocity(ToBt(v));
    rb->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* rb = Live(link_.body)) return ToVec3(rb->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  for (int i = 0; i < 3; ++i)
    if (freeze_[i]) angularVelocity_[i] = 0.0f;
  if (btRigidBody* rb = Live(link_.body); rb && !isKinematic_) {
    // Passes the stored copy, not `w`, because the locked axes have been zeroed in it.
    rb->setAngularVelocity(ToBt(angularVelocity_));
    rb->activate(true);
  }
}

// Forces need a step to act over, so `Force` and `Acceleration` have no effect without a live
// body. `Impulse` and `VelocityChange` act at once and are added to the kept velocity instead: an
// impulse of 10 on a mass of 2 adds 5.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* rb = Live(link_.body);
  switch (mode) {
    case ForceMode::Force:
      if (rb) rb->applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass when it integrates, so multiplying here cancels it out: 3 at
      // mass 2 is a force of 6 and an acceleration of 3.
      if (rb) rb->applyCentralForce(ToBt(force * mass_));
      break;
    case ForceMode::Impulse:
      if (rb) rb->applyCentralImpulse(ToBt(force));
      else velocity_ += force / mass_;
      break;
    case ForceMode::VelocityChange:
      if (rb) rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(force));
      else velocity_ += force;
      break;
  }
  // Applying a force or an impulse in Bullet does not wake the body by itself.
  if (rb) rb->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* rb = Live(link_.body);
  return rb && !isKinematic_ && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (btRigidBody* rb = Live(link_.body); rb && !isKinematic_) rb->activate(true);
}

void Rigidbody::Sleep() {
  if (btRigidBody* rb = Live(link_.body); rb && !isKinematic_) {
    // The velocities are cleared first, or the body would resume its old motion on waking. The
    // state is then forced, as the plain setter can be ignored for some activation states.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->forceActivationState(ISLAND_SLEEPING);
  }
}

}  // namespace engine
