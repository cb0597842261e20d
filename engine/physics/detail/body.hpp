// One collision object of the Bullet world and the colliders it stands for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/detail/owned_shape.hpp"

namespace engine {
class SceneObject;
class Rigidbody;
}  // namespace engine

namespace engine::physics_detail {

enum class BodyKind {
  Static,     // one collider without a rigidbody; moved only by its transform
  Dynamic,    // a rigidbody's simulated body
  Kinematic,  // a kinematic rigidbody's body, moved by its transform
  Follower,   // a trigger collider of a rigidbody, carried along with that rigidbody
};

// One cell of a mesh kept in pieces: its triangles (three corners each, scaled, in the body's
// frame) and the static object that holds them.
struct MeshCell {
  std::int64_t key = 0;  // the cell's place in the grid (row * columns + column)
  // Declared before the object so that the object goes first.
  OwnedShape shape;
  std::unique_ptr<btCollisionObject> object;
  // The cell's shape before its last rebuild and the arrays it reads: the next rebuild builds
  // into both, so that a ground rebuilt every frame makes no shape object of its own.
  // (The arrays are declared first so that the shape reading them goes first.)
  std::unique_ptr<TriangleArrays> spareArrays;
  std::unique_ptr<btCollisionShape> spareShape;
};

// Room made up front in a moving body's list of pairs (a figure in a crowd meets a handful), so
// that the pairs a fall or a push makes in play do not grow it.
inline constexpr std::size_t kPairsReserved = 8;

struct Body {
  BodyKind kind = BodyKind::Static;
  SceneObject* owner = nullptr;    // the object whose transform places the body
  Rigidbody* rigidbody = nullptr;  // the rigidbody (for a follower: the one it follows)
  std::vector<Collider*> colliders;  // a compound's children in order, else the one collider
  std::vector<OwnedShape> shapes;    // index-aligned with `colliders`
  std::unique_ptr<TriangleArrays> spareArrays;  // a static mesh's arrays from before its last swap
  std::vector<ColliderShape> descs;  // what each shape was built from
  std::vector<unsigned> childVersions;  // compound: each child's transform version when placed
  OwnedShape compound;               // set when the body has several shapes
  std::vector<Body*> followers;      // a rigid body's trigger colliders, carried along
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Dynamic and Kinematic
  btTransform offset = btTransform::getIdentity();  // the body's frame in the owner's frame
  unsigned syncedVersion = 0;  // the owner's transform version last copied in or out
  Vec3 syncedScale{1.0f};
  int layer = 0;
  bool trigger = false;
  std::size_t index = 0;  // in WorldImpl::bodies
  // The proxies this body has a broadphase pair with, kept by PairIndex (not for static bodies).
  std::vector<btBroadphaseProxy*> pairedWith;
  // A mesh kept in pieces (a cell size above 0): the cells with triangles, sorted by key. Then
  // `object` only stands for the body (it has no shape and is never in the Bullet world); the
  // cells' objects are, each pointing back at this body.
  bool inCells = false;
  std::vector<std::unique_ptr<MeshCell>> cells;

  // Back to a new body's state, keeping the lists' memory: the world reuses the bodies it
  // took out (a pooled figure enters and leaves it again and again). The object goes before
  // the shapes it points at, as in the destructor.
  void Reset() {
    cells.clear();
    object.reset();
    compound = OwnedShape();
    spareArrays.reset();
    shapes.clear();
    kind = BodyKind::Static;
    owner = nullptr;
    rigidbody = nullptr;
    colliders.clear();
    descs.clear();
    childVersions.clear();
    followers.clear();
    offset = btTransform::getIdentity();
    syncedVersion = 0;
    syncedScale = Vec3(1.0f);
    layer = 0;
    trigger = false;
    index = 0;
    pairedWith.clear();
    inCells = false;
    // The room a moving body with one collider needs (a no-op for one that had it), so that
    // building one into it allocates nothing.
    colliders.reserve(1);
    descs.reserve(1);
    shapes.reserve(1);
    pairedWith.reserve(kPairsReserved);
  }

  bool isRigid() const { return kind == BodyKind::Dynamic || kind == BodyKind::Kinematic; }
  btRigidBody* rigid() const { return isRigid() ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  // The collider that a contact or ray part index names: a compound child, else the only one.
  Collider* ColliderAt(int part) const {
    if (compound && part >= 0 && part < static_cast<int>(colliders.size()))
      return colliders[static_cast<std::size_t>(part)];
    return colliders.empty() ? nullptr : colliders.front();
  }
};

inline Body* BodyOf(const btCollisionObject* object) {
  return object ? static_cast<Body*>(object->getUserPointer()) : nullptr;
}

}  // namespace engine::physics_detail
