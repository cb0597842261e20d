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
// How far above the surface the bottom of a body placed asleep may be (it has no contact points
// to go by, only its box).
constexpr float kPlacedTolerance = 5e-2f;

// Whether p lies on the triangle (a, b, c), within `tolerance` of its plane and of its inside.
// In doubles: the ground's triangles are long and thin, and floats lose millimetres there.
bool OnTriangle(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c,
                double tolerance, double planeTolerance) {
  const glm::dvec3 n = glm::cross(b - a, c - a);
  const double twiceArea = glm::length(n);
  if (twiceArea <= 0.0) return false;
  if (std::fabs(glm::dot(p - a, n)) > planeTolerance * twiceArea) return false;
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

// Whether a point (in the shape's frame) lies on one of the mesh's triangles, within
// `planeTolerance` of its plane.
bool OnMesh(const btBvhTriangleMeshShape& mesh, const btVector3& p, float planeTolerance = kSupportTolerance) {
  struct Probe : btTriangleCallback {
    btVector3 point;
    double planeTolerance = 0;
    bool hit = false;
    void processTriangle(btVector3* t, int, int) override {
      if (!hit && OnTriangle(D(point), D(t[0]), D(t[1]), D(t[2]), kSupportTolerance, planeTolerance)) hit = true;
    }
  } probe;
  probe.point = p;
  probe.planeTolerance = planeTolerance;
  const float r = std::max(kSupportTolerance, planeTolerance);
  const btVector3 e(r, r, r);
  mesh.processAllTriangles(&probe, p - e, p + e);
  return probe.hit;
}

bool Inside(const btVector3& p, const btVector3& lo, const btVector3& hi) {
  return p.x() >= lo.x() && p.y() >= lo.y() && p.z() >= lo.z() && p.x() <= hi.x() && p.y() <= hi.y() &&
         p.z() <= hi.z();
}

// The world box of a box given in `place`'s frame.
void WorldBox(const btTransform& place, const btVector3& lo, const btVector3& hi, btVector3& outLo, btVector3& outHi) {
  outLo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  outHi = -outLo;
  for (int k = 0; k < 8; ++k) {
    const btVector3 corner((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z());
    const btVector3 w = place * corner;
    outLo.setMin(w);
    outHi.setMax(w);
  }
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
  tracker.ForEachPair([&](const PairState& s) {
    if (s.a != &c && s.b != &c) return;
    Collider* other = s.a == &c ? s.b : s.a;
    const Body* ob = BodyOf(*other);
    if (!ob || ob->kind != BodyKind::Dynamic || ob->object->isActive()) return;
    for (int i = 0; i < s.count; ++i) {
      const TrackedPoint& p = s.points[static_cast<std::size_t>(i)];
      resting.push_back({ob->object.get(), ToBt(s.a == &c ? p.onA : p.onB)});
    }
  });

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
      if (Inside(p, changedLo, changedHi) && !OnMesh(*mesh, p)) r.object->activate(true);
    }
    // A sleeping body without contact points (one that entered the world asleep) is judged by
    // the bottom of its box: its four corners and its middle must still be on the ground.
    btVector3 worldLo, worldHi;
    const btVector3 reach(kPlacedTolerance, kPlacedTolerance, kPlacedTolerance);
    const btVector3 placedLo = changedLo - reach, placedHi = changedHi + reach;
    if (changedLo.x() > -BT_LARGE_FLOAT) {
      WorldBox(b.object->getWorldTransform(), placedLo, placedHi, worldLo, worldHi);
    } else {
      b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), worldLo, worldHi);
      worldLo.setMin(lo0);
      worldHi.setMax(hi0);
    }
    std::sort(resting.begin(), resting.end(), [](const Rest& x, const Rest& y) { return x.object < y.object; });
    struct Placed : btBroadphaseAabbCallback {
      const std::vector<Rest>* resting = nullptr;
      const btBvhTriangleMeshShape* mesh = nullptr;
      btTransform toLocal;
      btVector3 changedLo, changedHi;
      bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const Body* body = BodyOf(object);
        if (!body || body->kind != BodyKind::Dynamic || object->isActive()) return true;
        const auto known = std::lower_bound(resting->begin(), resting->end(), object,
                                            [](const Rest& r, const btCollisionObject* o) { return r.object < o; });
        if (known != resting->end() && known->object == object) return true;  // judged by its points
        btVector3 lo, hi;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
        const btVector3 mid = (lo + hi) * 0.5f;
        const btVector3 foot[5] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {lo.x(), lo.y(), hi.z()},
                                   {hi.x(), lo.y(), hi.z()}, {mid.x(), lo.y(), mid.z()}};
        for (const btVector3& f : foot) {
          const btVector3 p = toLocal * f;
          if (Inside(p, changedLo, changedHi) && !OnMesh(*mesh, p, kPlacedTolerance)) {
            object->activate(true);
            break;
          }
        }
        return true;
      }
    } placed;
    placed.resting = &resting;
    placed.mesh = mesh;
    placed.toLocal = toLocal;
    placed.changedLo = placedLo;
    placed.changedHi = placedHi;
    broadphase->aabbTest(worldLo, worldHi, placed);
  } else {
    b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    WakeBodiesIn(lo0, hi0);
  }
  b.spareArrays = fresh.TakeArrays();  // the old shape goes; no shape reads its arrays any more
}

}  // namespace engine::physics_detail
