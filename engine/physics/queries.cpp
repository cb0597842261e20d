// Ray casts and segment tests against the colliders of a layer mask.
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

using namespace physics_detail;

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
SceneObject* RaycastHit::sceneObject() const { return collider ? collider->sceneObject() : nullptr; }

namespace {

// Picks the closest accepted collider along a Bullet ray. `needsCollision` sorts out whole bodies
// before their shapes are tested, and `addSingleResult` then decides collider by collider, since
// one body can mix layers and triggers. `collider` stays null when nothing was accepted.
struct NearestHit : btCollisionWorld::RayResultCallback {
  LayerMask mask = kAllLayers;
  bool hitTriggers = true;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};

  bool Accepts(const Collider& c) const {
    return (LayerBit(c.sceneObject()->layer) & mask) != 0 && (hitTriggers || !c.isTrigger());
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!b) return false;
    // One accepted collider is enough to let the body through; the part that is really hit is
    // checked again in `addSingleResult`.
    for (const Collider* c : b->colliders)
      if (c && Accepts(*c)) return true;
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const Body* b = BodyOf(r.m_collisionObject);
    // The fraction starts at 1 and only shrinks. A tie keeps the collider found first, and a hit
    // exactly at the segment's end does not count.
    if (!b || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    // For a compound shape Bullet reports the child's index in `m_triangleIndex`; a body with a
    // single shape is looked up as part 0.
    const int part = (b->compound && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex : 0;
    Collider* c = b->ColliderAt(part);
    // Returning the old fraction leaves the search range as it was, so a collider behind a
    // filtered one can still be hit.
    if (!c || !Accepts(*c)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Where a ray from `o` along unit `d` leaves the box [lo, hi]; negative if it misses it.
float ExitDistance(const Vec3& o, const Vec3& d, const Vec3& lo, const Vec3& hi) {
  // Slab test: the ray is inside the box between the largest entry and the smallest exit over the
  // axes. From (0, 5, 0) along (0, -1, 0), a box from -1 to 1 on each axis is entered at 4 and
  // left at 6, so 6 is returned. `tNear` starts at 0, so a box behind the ray counts as missed.
  float tNear = 0.0f, tFar = PhysicsWorld::kInfinity;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
    // them, and otherwise the axis sets no limit. This also avoids dividing by zero.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
      continue;
    }
    float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return -1.0f;
  }
  return tFar;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, LayerMask mask,
                                                TriggerQuery triggers) {
  const float length = glm::length(direction);
  // The negated comparisons also turn away NaN. An infinite `maxDistance` passes and is cut to the
  // world's extent below.
  if (!Finite(origin) || !Finite(direction) || !(length > 1e-12f) || !(maxDistance > 0.0f)) return std::nullopt;
  const Vec3 dir = direction / length;
  SyncTransforms();
  if (impl_->world->getNumCollisionObjects() == 0) return std::nullopt;
  // Bullet measures hits as a fraction of the segment: keep the segment no longer than the
  // world's extent so that the fraction stays precise.
  btVector3 lo, hi;
  impl_->broadphase->getBroadphaseAabb(lo, hi);
  // The margin of one unit on each side keeps surfaces on the edge of the bounds inside the
  // segment.
  const float exit = ExitDistance(origin, dir, ToVec3(lo) - Vec3(1.0f), ToVec3(hi) + Vec3(1.0f));
  if (exit <= 0.0f) return std::nullopt;
  const float reach = std::min(maxDistance, exit);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);

  NearestHit cb;
  cb.mask = mask;
  cb.hitTriggers = triggers == TriggerQuery::UseGlobal ? queriesHitTriggers : triggers == TriggerQuery::Collide;
  impl_->world->rayTest(from, to, cb);
  if (!cb.collider) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.collider;
  // The fraction is of the shortened segment, not of `maxDistance`: with a reach of 40, a fraction
  // of 0.25 is a distance of 10.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + dir * hit.distance;
  const btScalar n = cb.normal.length();
  // Without a usable normal from Bullet, the hit faces straight back along the ray.
  hit.normal = n > 0 ? ToVec3(cb.normal / n) : -dir;
  return hit;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask,
                                                TriggerQuery triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, LayerMask mask,
                                                 TriggerQuery triggers) {
  const Vec3 d = end - start;
  const float length = glm::length(d);
  // Equal end points give no direction to cast along; NaN is refused here too.
  if (!(length > 0.0f)) return std::nullopt;
  return Raycast(start, d, length, mask, triggers);
}

}  // namespace engine
