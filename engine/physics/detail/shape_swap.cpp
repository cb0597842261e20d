// Replacing a static body's shape in place: the ground's mesh, rebuilt every frame while the
// hole moves. Bullet keeps contact points made against the old triangles, and sleeping bodies
// are never tested against a static shape, so after the swap the old contacts are dropped and
// the sleeping bodies whose support is gone are woken; the rest sleep on undisturbed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/mesh_collider.hpp"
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

// ---------------------------------------------------------------- a mesh kept in cells

namespace {

// The grid of a mesh's cells over its bounds (in the body's frame): about `size` per cell, and
// at least one cell along each axis.
struct CellGrid {
  btVector3 min{0, 0, 0};
  btVector3 step{1, 1, 1};
  std::int64_t n[3] = {1, 1, 1};

  CellGrid() = default;
  CellGrid(const std::vector<btVector3>& points, float size) {
    if (points.empty()) return;
    btVector3 lo = points.front(), hi = lo;
    for (const btVector3& p : points) {
      lo.setMin(p);
      hi.setMax(p);
    }
    min = lo;
    for (int a = 0; a < 3; ++a) {
      const float extent = hi[a] - lo[a];
      n[a] = std::clamp<std::int64_t>(std::llround(extent / size), 1, 4096);
      step[a] = extent > 0.0f ? extent / float(n[a]) : 1.0f;
    }
  }
  std::int64_t Index(int axis, float v) const {
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((v - min[axis]) / step[axis])), 0, n[axis] - 1);
  }
  std::int64_t Key(const btVector3& p) const { return (Index(2, p.z()) * n[1] + Index(1, p.y())) * n[0] + Index(0, p.x()); }
};

// The least room a cell's arrays are given, in corners: a flat cell has two triangles, and one
// the hole's opening crosses up to about sixty (its rim's points and the points added inside it
// to keep the triangles well shaped; their count changes as the hole moves across the cell).
constexpr std::size_t kCellCornersReserved = 192;

// A shape for one cell's triangles (three corners each), built into `arrays`; into `spare` too
// when given (a mesh shape that reads `arrays` and nothing else any more): its tree is rebuilt
// over the new triangles instead of a new shape being made.
OwnedShape MakeCellShape(const std::vector<btVector3>& corners, std::unique_ptr<TriangleArrays> arrays, int* counter,
                         std::unique_ptr<btCollisionShape> spare = nullptr) {
  if (!arrays) arrays = std::make_unique<TriangleArrays>();
  // Room to spare when they must grow: a cell's count of triangles rises and falls as the hole
  // crosses it, and arrays grown to fit each frame's count exactly would be remade most frames.
  if (arrays->vertices.capacity() < corners.size()) {
    const std::size_t room = std::max(2 * corners.size(), kCellCornersReserved);
    arrays->vertices.reserve(room);
    arrays->indices.reserve(room);
  }
  arrays->vertices.assign(corners.begin(), corners.end());
  arrays->indices.resize(corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i) arrays->indices[i] = static_cast<int>(i);
  if (!CanRepointMesh(*arrays)) spare.reset();  // it read the arrays' old mesh
  PointMeshAtArrays(*arrays);
  // A cell's shapes are all made below, so a spare of this type is a btBvhTriangleMeshShape.
  auto* mesh = spare && spare->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE
                   ? static_cast<btBvhTriangleMeshShape*>(spare.get())
                   : nullptr;
  if (mesh && mesh->getMeshInterface() == arrays->mesh.get()) {
    // Made again in its own memory, just as a new one is made (its box and tree from the new
    // triangles; the old tree must not be asked for the box, as it indexes the old ones).
    spare.release();
    mesh->~btBvhTriangleMeshShape();
    auto* rebuilt = new (static_cast<void*>(mesh)) btBvhTriangleMeshShape(arrays->mesh.get(), true, true);
    return OwnedShape(std::unique_ptr<btCollisionShape>(rebuilt), std::move(arrays), counter);
  }
  spare.reset();
  auto shape = std::make_unique<btBvhTriangleMeshShape>(arrays->mesh.get(), true, true);
  return OwnedShape(std::move(shape), std::move(arrays), counter);
}

void Grow(btVector3& lo, btVector3& hi, const btCollisionObject& o) {
  btVector3 a, b;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), a, b);
  lo.setMin(a);
  hi.setMax(b);
}

}  // namespace

void WorldImpl::BodyBox(const Body& b, btVector3& lo, btVector3& hi) const {
  if (!b.inCells) {
    b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo, hi);
    return;
  }
  const btVector3 at = b.object->getWorldTransform().getOrigin();
  lo = hi = at;
  if (b.cells.empty()) return;
  lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  hi = -lo;
  for (const auto& cell : b.cells) Grow(lo, hi, *cell->object);
}

void WorldImpl::UpdateCells(Body& b) {
  Collider& c = *b.colliders.front();
  const ColliderShape desc = c.shape();
  const Transform& t = b.owner->transform();
  const Vec3 scale = t.lossyScale();
  b.offset = btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(desc, scale)));
  const btTransform place = OwnerWorld(*b.owner) * b.offset;
  b.object->setWorldTransform(place);
  b.descs.front() = desc;
  b.syncedScale = scale;
  b.syncedVersion = t.version();

  // The new triangles, scaled, binned by the cell of their middle (in mesh order within a cell).
  std::vector<btVector3>& points = cellPoints;
  points.clear();
  std::vector<std::pair<std::int64_t, std::uint32_t>>& order = cellOrder;
  order.clear();
  CellGrid grid;
  if (desc.mesh) {
    points.reserve(desc.mesh->vertices.size());
    for (const Vec3& v : desc.mesh->vertices) points.push_back(ToBt(v * scale));
    grid = CellGrid(points, desc.cellSize * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}));
    const std::vector<std::uint32_t>& idx = desc.mesh->indices;
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
      const btVector3 mid = (points[idx[k]] + points[idx[k + 1]] + points[idx[k + 2]]) / 3.0f;
      order.emplace_back(grid.Key(mid), static_cast<std::uint32_t>(k));
    }
    // A mesh triangulated cell by cell comes in the cells' order already.
    if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  }

  // Merge with the cells there were: keep the same, rebuild the changed, add the new, drop the
  // gone; the box of everything that changed (in world space) decides whom to wake.
  btVector3 changedLo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), changedHi = -changedLo;
  bool changed = false;
  // Each changed cell's box (before and after, in world space): a resting point outside all of
  // them stands on triangles that are the same as before.
  std::vector<std::pair<btVector3, btVector3>>& changedBoxes = cellChangedBoxes;
  changedBoxes.clear();
  auto noteChanged = [&](const btCollisionObject& object, bool sameCell) {
    Grow(changedLo, changedHi, object);
    if (!sameCell || changedBoxes.empty())
      changedBoxes.emplace_back(btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
                                btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT));
    Grow(changedBoxes.back().first, changedBoxes.back().second, object);
  };
  std::vector<std::unique_ptr<MeshCell>>& next = cellScratch;
  next.clear();
  std::size_t old = 0;
  auto drop = [&](std::unique_ptr<MeshCell>& cell) {
    noteChanged(*cell->object, false);
    changed = true;
    world->removeCollisionObject(cell->object.get());
    cell.reset();
  };
  std::vector<btVector3>& corners = cellCorners;
  for (std::size_t q = 0; q < order.size();) {
    const std::int64_t key = order[q].first;
    corners.clear();
    for (; q < order.size() && order[q].first == key; ++q)
      for (int k = 0; k < 3; ++k) corners.push_back(points[desc.mesh->indices[order[q].second + k]]);
    while (old < b.cells.size() && b.cells[old]->key < key) drop(b.cells[old++]);
    std::unique_ptr<MeshCell> cell;
    if (old < b.cells.size() && b.cells[old]->key == key) cell = std::move(b.cells[old++]);
    if (cell && cell->shape.arrays()->vertices == corners && cell->object->getWorldTransform() == place) {
      next.push_back(std::move(cell));  // the same triangles in the same place: its contacts carry on
      continue;
    }
    const bool rebuilt = cell != nullptr;
    if (cell) {
      noteChanged(*cell->object, false);
      OwnedShape fresh = MakeCellShape(corners, std::move(cell->spareArrays), &liveShapes, std::move(cell->spareShape));
      cell->object->setCollisionShape(fresh.get());
      cell->object->setWorldTransform(place);
      // Contact points against the old triangles would keep bodies standing on what is gone.
      broadphase->getOverlappingPairCache()->cleanProxyFromPairs(cell->object->getBroadphaseHandle(), dispatcher.get());
      world->updateSingleAabb(cell->object.get());
      std::swap(cell->shape, fresh);
      fresh.Release(cell->spareShape, cell->spareArrays);  // nothing in the world reads it any more
    } else {
      cell = std::make_unique<MeshCell>();
      cell->key = key;
      cell->shape = MakeCellShape(corners, nullptr, &liveShapes);
      // The arrays its first rebuild fills, made now (as the mesh is loaded) rather than in play.
      cell->spareArrays = std::make_unique<TriangleArrays>();
      cell->spareArrays->vertices.reserve(kCellCornersReserved);
      cell->spareArrays->indices.reserve(kCellCornersReserved);
      cell->object = std::make_unique<btCollisionObject>();
      cell->object->setCollisionShape(cell->shape.get());
      cell->object->setWorldTransform(place);
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      cell->object->setCollisionFlags(flags);
      cell->object->setUserPointer(&b);
      world->addCollisionObject(cell->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      cell->object->forceActivationState(ISLAND_SLEEPING);
    }
    noteChanged(*cell->object, rebuilt);  // a rebuilt cell's box holds both its shapes
    changed = true;
    next.push_back(std::move(cell));
  }
  while (old < b.cells.size()) drop(b.cells[old++]);
  b.cells.swap(next);
  next.clear();
  if (!changed) return;

  // Sleeping bodies over the changed cells: each of their resting points (or, for a body placed
  // asleep, the corners and middle of its box's bottom) must still be on the ground.
  const btVector3 reach(kPlacedTolerance, kPlacedTolerance, kPlacedTolerance);
  changedLo -= reach;
  changedHi += reach;
  for (auto& [lo, hi] : changedBoxes) {
    lo -= reach;
    hi += reach;
  }
  auto nearChange = [&](const btVector3& worldPoint) {
    for (const auto& [lo, hi] : changedBoxes)
      if (Inside(worldPoint, lo, hi)) return true;
    return false;
  };
  // Whether a world point lies on the new ground: on a triangle of its cell or of a neighbour.
  const btTransform toLocal = place.inverse();
  auto onGround = [&](const btVector3& worldPoint, float planeTolerance) {
    const btVector3 p = toLocal * worldPoint;
    const std::int64_t ix = grid.Index(0, p.x()), iy = grid.Index(1, p.y()), iz = grid.Index(2, p.z());
    auto onCell = [&](std::int64_t key) {
      auto it = std::lower_bound(b.cells.begin(), b.cells.end(), key,
                                 [](const std::unique_ptr<MeshCell>& m, std::int64_t k) { return m->key < k; });
      return it != b.cells.end() && (*it)->key == key &&
             OnMesh(*static_cast<const btBvhTriangleMeshShape*>((*it)->shape.get()), p, planeTolerance);
    };
    // The point's own cell first (where it stands but for a triangle reaching over a cell line).
    const std::int64_t own = (iz * grid.n[1] + iy) * grid.n[0] + ix;
    if (onCell(own)) return true;
    for (std::int64_t z = std::max<std::int64_t>(iz - 1, 0); z <= std::min(iz + 1, grid.n[2] - 1); ++z)
      for (std::int64_t y = std::max<std::int64_t>(iy - 1, 0); y <= std::min(iy + 1, grid.n[1] - 1); ++y)
        for (std::int64_t x = std::max<std::int64_t>(ix - 1, 0); x <= std::min(ix + 1, grid.n[0] - 1); ++x) {
          const std::int64_t key = (z * grid.n[1] + y) * grid.n[0] + x;
          if (key != own && onCell(key)) return true;
        }
    return false;
  };
  struct Sleepers : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      const Body* body = BodyOf(object);
      if (body && body->kind == BodyKind::Dynamic && !object->isActive()) found.push_back(object);
      return true;
    }
  };
  thread_local Sleepers sleepers;
  sleepers.found.clear();
  broadphase->aabbTest(changedLo, changedHi, sleepers);
  // Only the sleepers over the change are looked at, each pair found by its key: the cost does
  // not grow with the crowd resting elsewhere.
  const std::uint32_t groundId = Access::link(c).id;
  for (btCollisionObject* object : sleepers.found) {
    const Body& sleeper = *BodyOf(object);
    bool supported = true, hasPoints = false;
    for (const Collider* part : sleeper.colliders) {
      if (!part) continue;
      const PairState* s = tracker.Find(groundId, Access::link(*part).id);
      if (!s || s->count == 0) continue;
      hasPoints = true;
      for (int i = 0; supported && i < s->count; ++i) {
        const TrackedPoint& tp = tracker.Point(*s, i);
        const btVector3 point = ToBt(s->a == &c ? tp.onA : tp.onB);
        if (nearChange(point) && !onGround(point, kSupportTolerance)) supported = false;
      }
    }
    if (!hasPoints) {
      btVector3 lo, hi;
      object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
      const btVector3 mid = (lo + hi) * 0.5f;
      const btVector3 foot[5] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {lo.x(), lo.y(), hi.z()},
                                 {hi.x(), lo.y(), hi.z()}, {mid.x(), lo.y(), mid.z()}};
      for (const btVector3& f : foot)
        if (supported && nearChange(f) && !onGround(f, kPlacedTolerance)) supported = false;
    }
    if (!supported) object->activate(true);
  }
}

void WorldImpl::ReplaceStaticShape(Body& b) {
  if (b.inCells) {
    UpdateCells(b);
    return;
  }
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
      const TrackedPoint& p = tracker.Point(s, i);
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
