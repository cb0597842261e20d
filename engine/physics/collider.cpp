// Collider: joining and leaving the runtime's physics world; box, sphere, capsule and plane shapes.
#include "engine/physics/collider.hpp"

#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/body.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/runtime.hpp"

namespace engine {

Collider::~Collider() {
  // Objects freed without a disable (a runtime torn down) must not leave a dangling collider.
  if (link_.world) link_.world->impl_->Unregister(*this);
}

void Collider::OnEnable() {
  // Without a runtime or a PhysicsWorld service the collider stays out of any world. Register only
  // queues it; its body is built in a later Flush.
  if (Runtime* rt = runtime())
    if (PhysicsWorld* w = rt->GetService<PhysicsWorld>()) w->impl_->Register(*this);
}

void Collider::OnDisable() {
  if (link_.world) link_.world->impl_->Unregister(*this);
}

void Collider::SetTrigger(bool trigger) {
  // An unchanged flag must not queue work, since a trigger change tears the body down and builds
  // it again.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // Queued once however many setters run before the flush. Outside a world nothing is lost:
  // shape() is read when a body is built.
  if (link_.world) link_.world->impl_->ShapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (link_.body) return link_.body->rigidbody;
  // Registered but still waiting for a body: walk up the scene to the nearest rigidbody in this
  // world.
  if (link_.world) return link_.world->impl_->OwnerRigidbody(*this);
  return nullptr;
}

Bounds Collider::bounds() const {
  const physics_detail::Body* b = link_.body;
  // Also taken while registered and waiting for a body. Past here link_.world is set, because only
  // registered colliders get a body.
  if (!b) return Bounds{};
  btVector3 lo, hi;
  if (b->compound) {
    const auto* compound = static_cast<const btCompoundShape*>(b->compound.get());
    // Compound children keep the order of the body's colliders, so link_.child selects this
    // collider's own box, not the whole body's.
    const btTransform child = b->object->getWorldTransform() * compound->getChildTransform(link_.child);
    compound->getChildShape(link_.child)->getAabb(child, lo, hi);
  } else {
    link_.world->impl_->BodyBox(*b, lo, hi);
  }
  Bounds out;
  // With lo.x = 1 and hi.x = 4 this gives centre 2.5 and extent 1.5.
  out.center = physics_detail::ToVec3((lo + hi) * 0.5f);
  out.extents = physics_detail::ToVec3((hi - lo) * 0.5f);
  return out;
}

// ---------------------------------------------------------------- primitives

void BoxCollider::SetCenter(const Vec3& c) {
  // Unlike SetTrigger there is no equality test, so setting the same centre still queues a
  // rebuild.
  center_ = c;
  ShapeChanged();
}
void BoxCollider::SetSize(const Vec3& s) {
  size_ = s;
  ShapeChanged();
}
ColliderShape BoxCollider::shape() const {
  ColliderShape d;
  d.kind = ShapeKind::Box;
  d.center = center_;
  d.size = size_;
  return d;
}

void SphereCollider::SetCenter(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}
ColliderShape SphereCollider::shape() const {
  ColliderShape d;
  d.kind = ShapeKind::Sphere;
  d.center = center_;
  d.radius = radius_;
  return d;
}

void CapsuleCollider::SetCenter(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(CapsuleAxis axis) {
  direction_ = axis;
  ShapeChanged();
}
ColliderShape CapsuleCollider::shape() const {
  ColliderShape d;
  d.kind = ShapeKind::Capsule;
  d.center = center_;
  d.radius = radius_;
  d.height = height_;
  d.axis = direction_;
  return d;
}

void PlaneCollider::SetCenter(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}
// Only the centre is given; the plane's orientation comes from the scene object's rotation when
// its body is placed.
ColliderShape PlaneCollider::shape() const {
  ColliderShape d;
  d.kind = ShapeKind::Plane;
  d.center = center_;
  return d;
}

}  // namespace engine
