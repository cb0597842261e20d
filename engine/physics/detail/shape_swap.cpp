// Replacing a static body's shape in place: the ground's mesh, rebuilt every frame while the
// hole moves. Bullet keeps contact points made against the old triangles, and sleeping bodies
// are never tested against a static shape, so after the swap the old contacts are dropped and
// the sleeping bodies whose support is gone are woken; the rest sleep on undisturbed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine::physics_detail {

namespace {

constexpr float kSupportTolerance = 2e-3f;  // how far a resting point may be from the surface

// Whether p lies on the triangle (a, b, c), within `tolerance` of its plane and of its inside.
// In doubles: the ground's triangles are long and thin, and floats lose millimetres there.
bool OnTriangle(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c,
                double tolerance) {
  const glm::dvec3 n = glm::cross(b - a, c - a);
  const double twiceArea = glm::length(n);
  if (twiceArea <= 0.0) return false;
  if (std::fabs(glm::dot(p - a, n)) > tolerance * twiceArea) return false;
  // Signed distances from the three edge lines, positive inside.
  const glm::dvec3 corners[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const glm::dvec3& u = corners[i];
    const glm::dvec3 edge = corners[(i + 1) % 3] - u;
    const double side = glm::dot(glm::cross(edge, p - u), n);
    if (side < -tolerance * glm::length(edge) * twiceArea) return false;
  }
  return true;
}

glm::dvec3 D(const btVector3& v) { return glm::dvec3(v.x(), v.y(), v.z()); }

// Whether a point (in the shape's frame) lies on one of the mesh's triangles.
bool OnMesh(const btBvhTriangleMeshShape& mesh, const btVector3& p) {
  struct Probe : btTriangleCallback {
    btVector3 point;
    bool hit = false;
    void processTriangle(btVector3* t, int, int) override {
      if (!hit && OnTriangle(D(point), D(t[0]), D(t[1]), D(t[2]), kSupportTolerance)) hit = true;
    }
  } probe;
  probe.point = p;
  const btVector3 e(kSupportTolerance, kSupportTolerance, kSupportTolerance);
  mesh.processAllTriangles(&probe, p - e, p + e);
  return probe.hit;
}

}  // namespace

void WorldImpl::ReplaceStaticShape(Body& b) {
  Collider& c = *b.colliders.front();
  const ColliderShape desc = c.shape();
  const Transform& t = b.owner->transform();
  const Vec3 scale = t.lossyScale();
  // A mesh is built into the arrays the swap before gave up, so that a ground replaced every
  // frame reuses the memory of two sets of arrays.
  OwnedShape fresh = MakeShape(desc, scale, &liveShapes, std::move(b.spareArrays));

  // Where the sleeping bodies touching this shape rest on it (the tracker keeps their last
  // contact points while Bullet skips them).
  struct Rest {
    btCollisionObject* object;
    btVector3 point;
  };
  // Kept from swap to swap for its memory (cleared here; nothing below swaps again).
  thread_local std::vector<Rest> resting;
  resting.clear();
  for (const PairState& s : tracker.pairs()) {
    if (s.a != &c && s.b != &c) continue;
    Collider* other = s.a == &c ? s.b : s.a;
    const Body* ob = BodyOf(*other);
    if (!ob || ob->kind != BodyKind::Dynamic || ob->object->isActive()) continue;
    for (int i = 0; i < s.count; ++i) {
      const TrackedPoint& p = s.points[static_cast<std::size_t>(i)];
      resting.push_back({ob->object.get(), ToBt(s.a == &c ? p.onA : p.onB)});
    }
  }

  btVector3 lo0, hi0, lo1, hi1;
  b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo0, hi0);
  // Outside this box (in the mesh's frame) the old and the new surface are the same.
  btVector3 changedLo(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT), changedHi = -changedLo;
  const btTransform oldPlace = b.object->getWorldTransform();
  const btTransform newPlace = OwnerWorld(*b.owner) *
                               btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(desc, scale)));
  if (b.shapes.front().arrays() && fresh.arrays() && oldPlace == newPlace)
    if (ChangedRegion(b.shapes.front().arrays()->outline, fresh.arrays()->outline, changedLo, changedHi)) {
      const btVector3 pad(kSupportTolerance, kSupportTolerance, kSupportTolerance);
      changedLo -= pad;
      changedHi += pad;
    }
  b.offset = btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(desc, scale)));
  b.object->setCollisionShape(fresh.get());
  b.object->setWorldTransform(newPlace);
  // Contact points against the old shape would keep bodies standing on what is gone.
  broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b.object->getBroadphaseHandle(),
                                                             dispatcher.get());
  world->updateSingleAabb(b.object.get());
  std::swap(b.shapes.front(), fresh);  // the old shape dies at the end, its arrays are kept
  b.descs.front() = desc;
  b.syncedScale = scale;
  b.syncedVersion = t.version();

  const auto* mesh = desc.kind == ShapeKind::Mesh && b.shapes.front().arrays()
                         ? static_cast<const btBvhTriangleMeshShape*>(b.shapes.front().get())
                         : nullptr;
  if (mesh && b.kind == BodyKind::Static) {
    const btTransform toLocal = b.object->getWorldTransform().inverse();
    for (const Rest& r : resting) {
      if (r.object->isActive()) continue;
      const btVector3 p = toLocal * r.point;
      const bool maybeChanged = p.x() >= changedLo.x() && p.y() >= changedLo.y() && p.z() >= changedLo.z() &&
                                p.x() <= changedHi.x() && p.y() <= changedHi.y() && p.z() <= changedHi.z();
      if (maybeChanged && !OnMesh(*mesh, p)) r.object->activate(true);
    }
  } else {
    b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    WakeBodiesIn(lo0, hi0);
  }
  b.spareArrays = fresh.TakeArrays();  // the old shape goes; no shape reads its arrays any more
}

}  // namespace engine::physics_detail
