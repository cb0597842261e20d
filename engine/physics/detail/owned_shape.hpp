// A Bullet collision shape together with the arrays it reads (a triangle mesh shape does not
// copy them), counted so that leaks show in the world's statistics.
#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/mesh_outline.hpp"

namespace engine::physics_detail {

struct TriangleArrays {
  std::vector<btVector3> vertices;  // scaled into the collider's world size
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;  // points into the two vectors above
  MeshOutline outline;
  std::vector<MeshOutline::Edge> edges;  // working memory of the outline
};

// Whether the arrays' mesh is the one-part mesh that PointMeshAtArrays can point at new data.
bool CanRepointMesh(const TriangleArrays& arrays);

// Describes the arrays' current vertices and indices as their mesh's one part: the same mesh
// pointed at the data when it can be, a new one otherwise (so whatever read the old mesh must be
// gone first).
void PointMeshAtArrays(TriangleArrays& arrays);

class OwnedShape {
 public:
  OwnedShape() = default;
  OwnedShape(std::unique_ptr<btCollisionShape> shape, std::unique_ptr<TriangleArrays> arrays,
             int* counter);
  OwnedShape(OwnedShape&& other) noexcept;
  OwnedShape& operator=(OwnedShape&& other) noexcept;
  ~OwnedShape();

  btCollisionShape* get() const { return shape_.get(); }
  const TriangleArrays* arrays() const { return arrays_.get(); }
  explicit operator bool() const { return shape_ != nullptr; }
  void Reset();
  // Destroys the shape and hands back the arrays it read, to be filled again for a new shape.
  std::unique_ptr<TriangleArrays> TakeArrays();
  // Gives up the shape and its arrays, kept alive, no longer counted: to be built into again.
  void Release(std::unique_ptr<btCollisionShape>& shape, std::unique_ptr<TriangleArrays>& arrays);

 private:
  // Declared first so it is destroyed last: the shape reads these arrays.
  std::unique_ptr<TriangleArrays> arrays_;
  std::unique_ptr<btCollisionShape> shape_;
  int* counter_ = nullptr;
};

// Builds the shape that `desc` describes for an object of world scale `scale`; the shape is
// centred on the collider's centre. `counter` counts live shapes. A mesh shape fills `reuse`
// (arrays no shape reads any more) when given, keeping its memory, instead of new arrays.
OwnedShape MakeShape(const ColliderShape& desc, const Vec3& scale, int* counter,
                     std::unique_ptr<TriangleArrays> reuse = nullptr);
// The collider's centre in its object's unscaled frame (its `center` times the world scale).
Vec3 ScaledCenter(const ColliderShape& desc, const Vec3& scale);
// A rough volume, used to weigh the children of a compound body for its centre of mass.
float ShapeVolume(const btCollisionShape& shape);

}  // namespace engine::physics_detail
