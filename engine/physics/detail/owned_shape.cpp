// Building Bullet shapes from colliders' descriptions, scaled to the object's world size.
#include "engine/physics/detail/owned_shape.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/mesh_collider.hpp"

namespace engine::physics_detail {

namespace {
constexpr float kMinExtent = 1e-4f;  // Bullet misbehaves with shapes of zero size

// Drops the sign and keeps a floor: -0.5 gives 0.5, and 0 gives 0.0001.
float Positive(float v) { return std::max(std::fabs(v), kMinExtent); }
}  // namespace

OwnedShape::OwnedShape(std::unique_ptr<btCollisionShape> shape,
                       std::unique_ptr<TriangleArrays> arrays, int* counter)
    : arrays_(std::move(arrays)), shape_(std::move(shape)), counter_(counter) {
  // The counter tracks live shapes and belongs to the caller, so it must outlive this object. Null
  // means no counting.
  if (shape_ && counter_) ++*counter_;
}

OwnedShape::OwnedShape(OwnedShape&& other) noexcept
    : arrays_(std::move(other.arrays_)), shape_(std::move(other.shape_)), counter_(other.counter_) {
  // The count moves along with the shape, so neither side changes it and only the new owner takes
  // it off later.
  other.counter_ = nullptr;
}

OwnedShape& OwnedShape::operator=(OwnedShape&& other) noexcept {
  if (this != &other) {
    // Lets the old shape go before `arrays_` is overwritten. Assigning the arrays first would free
    // memory that the old shape still points at.
    Reset();
    arrays_ = std::move(other.arrays_);
    shape_ = std::move(other.shape_);
    counter_ = other.counter_;
    other.counter_ = nullptr;
  }
  return *this;
}

OwnedShape::~OwnedShape() { Reset(); }

void OwnedShape::Reset() {
  // Has to come first, since it needs both the shape and the counter that the lines below clear.
  if (shape_ && counter_) --*counter_;
  shape_.reset();  // before the arrays it reads
  arrays_.reset();
  counter_ = nullptr;
}

bool CanRepointMesh(const TriangleArrays& arrays) {
  // Only a mesh with exactly one part can have that part overwritten; otherwise a new mesh object
  // is made.
  return arrays.mesh && arrays.mesh->getNumSubParts() == 1;
}

void PointMeshAtArrays(TriangleArrays& arrays) {
  // The part holds raw pointers into the two vectors. Anything that makes them reallocate leaves
  // the mesh pointing at freed memory until this is called again.
  btIndexedMesh part;
  // Whole triangles only: 7 indices give 2 triangles.
  part.m_numTriangles = static_cast<int>(arrays.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(arrays.indices.data());
  // The index stride is per triangle, not per index. The vertex stride is that of a whole
  // btVector3, which steps over its unused fourth float.
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(arrays.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(arrays.vertices.data());
  part.m_vertexStride = sizeof(btVector3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  if (CanRepointMesh(arrays)) {
    arrays.mesh->getIndexedMeshArray()[0] = part;  // the same one-part array, pointed at the new data
  } else {
    arrays.mesh = std::make_unique<btTriangleIndexVertexArray>();
    arrays.mesh->addIndexedMesh(part, PHY_INTEGER);
  }
  // The box of the triangles' corners, given to the mesh so that a shape built over it takes
  // it instead of finding it with six passes over every triangle. It is the box Bullet would
  // find (the corners' least and greatest coordinates; the origin for no triangles), so the
  // shape's tree and the contacts on it come out the same.
  btVector3 lo(0, 0, 0), hi(0, 0, 0);
  // Leaves out the indices of an incomplete last triangle, so the box covers just what the mesh
  // holds.
  const std::size_t used = static_cast<std::size_t>(part.m_numTriangles) * 3;
  if (used > 0) {
    lo = hi = arrays.vertices[static_cast<std::size_t>(arrays.indices[0])];
    for (std::size_t i = 1; i < used; ++i) {
      const btVector3& v = arrays.vertices[static_cast<std::size_t>(arrays.indices[i])];
      lo.setMin(v);
      hi.setMax(v);
    }
  }
  // Needed on every call, as a mesh pointed at new data would otherwise keep the box of the old.
  arrays.mesh->setPremadeAabb(lo, hi);
}

std::unique_ptr<TriangleArrays> OwnedShape::TakeArrays() {
  // The shape is destroyed and counted off, and only its arrays are handed back for the next
  // build. The result is null for a shape that had none.
  if (shape_ && counter_) --*counter_;
  shape_.reset();  // before its arrays go
  counter_ = nullptr;
  return std::move(arrays_);
}

void OwnedShape::Release(std::unique_ptr<btCollisionShape>& shape, std::unique_ptr<TriangleArrays>& arrays) {
  // Unlike TakeArrays this keeps the shape alive, though no longer counted. The caller's previous
  // shape is replaced before its previous arrays, so that it never outlives what it reads; the
  // caller must keep to the same order when dropping the two.
  if (shape_ && counter_) --*counter_;
  counter_ = nullptr;
  shape = std::move(shape_);
  arrays = std::move(arrays_);
}

// The sign of the scale is kept, so a mirrored object has its collider's centre mirrored too.
Vec3 ScaledCenter(const ColliderShape& desc, const Vec3& scale) { return desc.center * scale; }

namespace {

std::unique_ptr<btCollisionShape> MakeCapsule(const ColliderShape& d, const Vec3& s) {
  const Vec3 a = glm::abs(s);
  const int axis = static_cast<int>(d.axis);
  // The radius follows the larger scale of the two axes across the capsule. Along Y with scale
  // (2,3,1), radius 0.5 and height 2, the radius becomes 1 and the cylinder 2 * 3 - 2 = 4.
  float across = 0.0f;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, a[i]);
  const float radius = Positive(d.radius * across);
  // The height includes both round ends, while Bullet wants the straight part alone. A capsule
  // shorter than its two ends gets 0 and is in effect a sphere.
  const float cylinder = std::max(std::fabs(d.height) * a[axis] - 2.0f * radius, 0.0f);
  switch (d.axis) {
    case CapsuleAxis::X: return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case CapsuleAxis::Z: return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    case CapsuleAxis::Y: break;
  }
  return std::make_unique<btCapsuleShape>(radius, cylinder);
}

OwnedShape MakeMesh(const ColliderShape& d, const Vec3& s, int* counter, std::unique_ptr<TriangleArrays> reuse) {
  // A missing mesh still yields a real, counted shape that collides with nothing, so callers need
  // no special case. Arrays passed for reuse are freed here.
  if (!d.mesh || d.mesh->indices.size() < 3)
    return OwnedShape(std::make_unique<btEmptyShape>(), nullptr, counter);
  std::unique_ptr<TriangleArrays> arrays = reuse ? std::move(reuse) : std::make_unique<TriangleArrays>();
  arrays->vertices.clear();
  arrays->vertices.reserve(d.mesh->vertices.size());
  // The signed scale is used, so a mirrored object gets a mirrored mesh; an odd number of negative
  // axes also reverses the triangles' winding.
  for (const Vec3& v : d.mesh->vertices) arrays->vertices.push_back(ToBt(v * s));
  arrays->indices.assign(d.mesh->indices.begin(), d.mesh->indices.end());
  DescribeOutline(arrays->vertices, arrays->indices, arrays->outline, arrays->edges);
  // Comes after both vectors are filled, because it takes their addresses.
  PointMeshAtArrays(*arrays);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(arrays->mesh.get(), true, true);
  // The shape keeps a raw pointer to the mesh inside `arrays`. Moving the unique_ptr leaves that
  // object where it is, so the pointer stays good.
  return OwnedShape(std::move(shape), std::move(arrays), counter);
}

}  // namespace

OwnedShape MakeShape(const ColliderShape& d, const Vec3& scale, int* counter,
                     std::unique_ptr<TriangleArrays> reuse) {
  const Vec3 a = glm::abs(scale);
  switch (d.kind) {
    case ShapeKind::Box: {
      // Bullet takes half extents: size (2,1,0) at scale (1,-3,1) gives (1, 1.5, 0), and the flat
      // side is then raised to 0.0001.
      const Vec3 half = glm::abs(d.size * a) * 0.5f;
      auto box = std::make_unique<btBoxShape>(
          btVector3(Positive(half.x), Positive(half.y), Positive(half.z)));
      return OwnedShape(std::move(box), nullptr, counter);
    }
    case ShapeKind::Sphere: {
      // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1,2,4)
      // becomes 2.
      const float r = Positive(d.radius * std::max({a.x, a.y, a.z}));
      return OwnedShape(std::make_unique<btSphereShape>(r), nullptr, counter);
    }
    case ShapeKind::Capsule: return OwnedShape(MakeCapsule(d, scale), nullptr, counter);
    // Only a mesh makes use of `reuse`; with the other kinds the arrays passed in are freed on
    // return.
    case ShapeKind::Mesh: return MakeMesh(d, scale, counter, std::move(reuse));
    case ShapeKind::Plane:
      // In the body's frame, which the centre places: scale does not change an endless plane.
      return OwnedShape(std::make_unique<btStaticPlaneShape>(btVector3(0.0f, 1.0f, 0.0f), 0.0f), nullptr, counter);
  }
  return {};
}

float ShapeVolume(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // Half extents with the margin are the box's full ones, so 8 times their product is its
      // volume.
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return 8.0f * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(shape).getRadius();
      return 4.18879f * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      const float r = c.getRadius();
      // The cylinder plus the two ends as one sphere. Radius 1 and half height 2 give 3.14159 * (4
      // + 1.33333), about 16.76.
      return 3.14159f * r * r * (2.0f * c.getHalfHeight() + 1.33333f * r);
    }
    default: {
      btVector3 lo, hi;
      // Other shapes count as their bounding box, with a floor that keeps the result above zero.
      shape.getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 e = hi - lo;
      return std::max(e.x() * e.y() * e.z(), 1e-9f);
    }
  }
}

}  // namespace engine::physics_detail
