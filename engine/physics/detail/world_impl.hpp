// The physics world's insides: the Bullet objects, the bodies, the queues of changes waiting for
// the next step, and the contact tracker.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/detail/body.hpp"
#include "engine/physics/detail/contact_tracker.hpp"
#include "engine/physics/detail/pair_index.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine::physics_detail {

// Decides which pairs of collision objects Bullet considers at all.
struct PairFilter : btOverlapFilterCallback {
  std::array<LayerMask, kLayerCount> matrix;
  PairFilter() { matrix.fill(kAllLayers); }
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  bool Allows(const Body& a, const Body& b) const;
};

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();

  // Registration, from the behaviours' enable and disable.
  void Register(Collider& c);
  void Unregister(Collider& c);
  void ShapeChanged(Collider& c);
  void Register(Rigidbody& r);
  void Unregister(Rigidbody& r);
  void KindChanged(Rigidbody& r);

  // Applies queued changes: bodies for new rigidbodies and colliders, rebuilt shapes.
  void Flush();
  void SyncIn();
  bool ChildMoved(Body& body);
  void SyncOut();
  void Step(float dt);
  void Dispatch();

  // Body building and teardown (bodies.cpp).
  Rigidbody* OwnerRigidbody(const Collider& c) const;
  void BuildRigidBody(Rigidbody& r);
  void HomeCollider(Collider& c);
  Body* CreateStaticBody(Collider& c, BodyKind kind, Rigidbody* leader);
  Body* CreateRigidBody(Rigidbody& r, const std::vector<Collider*>& colliders);
  // A body in a new body's state: one taken out of the world before, else a new one.
  std::unique_ptr<Body> TakeBody();
  void ReserveBodies(std::size_t count);
  // Takes the body out of the world and frees it; its colliders are left without a body.
  void DestroyBody(Body* body, bool wakeNeighbours);
  // Rebuilds a rigid body (with its followers) from the colliders that belong to it now.
  void RebuildRigidBody(Rigidbody& r);
  void AddToWorld(Body& body);
  void RemoveFromWorld(Body& body);
  void PlaceStatic(Body& body);
  // Replaces a static body's shape in place (the rules for a mesh: see shape_swap.cpp).
  void ReplaceStaticShape(Body& body);
  // A mesh kept in cells: builds, rebuilds and drops the cells' objects for the collider's
  // current triangles, keeping the cells whose triangles are the same (shape_swap.cpp).
  void UpdateCells(Body& body);
  // The world box of a body (of all its cells for a mesh kept in cells).
  void BodyBox(const Body& body, btVector3& lo, btVector3& hi) const;
  // Wakes the dynamic bodies whose boxes meet [min, max]; with `sparePlaced`, not those placed
  // asleep in this step (a static shape built in the same step as they are does not wake them).
  void WakeBodiesIn(const btVector3& min, const btVector3& max, bool sparePlaced = false);
  btTransform OwnerWorld(const SceneObject& o) const;

  PhysicsWorld& owner;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<PairIndex> pairs;  // the broadphase's pair cache; outlives it
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;

  std::vector<std::unique_ptr<Body>> bodies;
  // Bodies taken out of the world, kept (Reset) for the next ones built: a pooled figure that
  // comes back, or the next one of a crowd, costs no allocation of ours.
  std::vector<std::unique_ptr<Body>> spareBodies;
  static constexpr std::size_t kSpareBodiesKept = 64;  // kept without being asked (ReserveBodies)
  std::size_t spareLimit = kSpareBodiesKept;
  std::vector<Collider*> colliders;  // registered
  // Registered colliders by id. Its nodes come from a pool of its own, so registering again
  // after an unregister reuses a node instead of allocating one.
  std::pmr::unsynchronized_pool_resource byIdMemory;
  std::pmr::unordered_map<std::uint32_t, Collider*> byId{&byIdMemory};
  std::vector<Rigidbody*> rigidbodies;  // registered
  std::vector<Collider*> pendingColliders;
  std::vector<Rigidbody*> pendingRigidbodies;
  std::vector<Collider*> changedColliders;
  // The batch of changed colliders Flush is applying; a member so that its buffer and the queue's
  // keep their capacity (the ground's mesh changes every steered frame).
  std::vector<Collider*> flushingColliders;
  std::vector<Rigidbody*> flushingRigidbodies;  // the same for the queue of rigidbodies to build
  std::vector<Collider*> flushingPending;       // and for the colliders waiting for a body
  bool refilterAll = false;

  // Working memory of building and removing bodies, kept for its capacity.
  std::vector<Collider*> buildFound, buildMine, buildSolid, buildTriggers, orphanScratch;
  std::vector<btTransform> buildPlaced;
  // Working memory of UpdateCells, kept for its capacity.
  std::vector<btVector3> cellPoints, cellCorners;
  std::vector<Body*> syncFollowers;  // SyncOut's followers, kept for its capacity
  std::vector<std::pair<std::int64_t, std::uint32_t>> cellOrder;
  std::vector<std::unique_ptr<MeshCell>> cellScratch;
  std::vector<std::pair<btVector3, btVector3>> cellChangedBoxes;

  ContactTracker tracker;
  std::vector<ContactEvent> events;
  std::uint32_t nextId = 1;
  int liveShapes = 0;
  std::int64_t steps = 0;
  bool stepping = false;
};

}  // namespace engine::physics_detail
