// The world's step: queued changes, transforms into the bodies, Bullet's step, transforms back.
#include "engine/physics/detail/world_impl.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/dynamics_world.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine::physics_detail {

bool PairFilter::Allows(const Body& a, const Body& b) const {
  // Two static shapes never meet; a body never meets its own trigger followers.
  if (a.kind == BodyKind::Static && b.kind == BodyKind::Static) return false;
  if (a.rigidbody && a.rigidbody == b.rigidbody) return false;
  // Without a dynamic body only a trigger can report anything.
  const bool dynamic = a.kind == BodyKind::Dynamic || b.kind == BodyKind::Dynamic;
  if (!dynamic && !a.trigger && !b.trigger) return false;
  if (a.layer < 0 || a.layer >= kLayerCount || b.layer < 0 || b.layer >= kLayerCount) return false;
  return (matrix[static_cast<std::size_t>(a.layer)] & LayerBit(b.layer)) != 0;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const Body* a = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const Body* b = BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  return a && b && Allows(*a, *b);
}

WorldImpl::WorldImpl(PhysicsWorld& o)
    : owner(o),
      config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      pairs(std::make_unique<PairIndex>()),
      broadphase(std::make_unique<btDbvtBroadphase>(pairs.get())),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get())) {
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // Only moving bodies need their bounds refreshed each step; static ones are refreshed when
  // their transform changes.
  world->setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
  // Colliders and rigidbodies may outlive the world: leave them unregistered.
  for (Collider* c : colliders) {
    ColliderLink& l = Access::link(*c);
    l.world = nullptr;
    l.body = nullptr;
    l.pending = l.changed = false;
  }
  for (Rigidbody* r : rigidbodies) {
    RigidbodyLink& l = Access::link(*r);
    l.world = nullptr;
    l.body = nullptr;
    l.pending = false;
  }
  for (auto& b : bodies) RemoveFromWorld(*b);
  bodies.clear();
  world.reset();
  solver.reset();
  broadphase.reset();
  pairs.reset();
  dispatcher.reset();
  config.reset();
}

void WorldImpl::PlaceStatic(Body& b) {
  btVector3 lo0, hi0, lo1, hi1;
  BodyBox(b, lo0, hi0);
  const btTransform place = OwnerWorld(*b.owner) * b.offset;
  b.object->setWorldTransform(place);
  if (b.inCells) {
    for (auto& cell : b.cells) {
      cell->object->setWorldTransform(place);
      world->updateSingleAabb(cell->object.get());
    }
  } else {
    world->updateSingleAabb(b.object.get());
  }
  if (b.kind != BodyKind::Static) return;
  // Sleeping bodies are not tested against static shapes: wake those around both places, so
  // that they fall, are pushed, or enter and leave a moved trigger.
  BodyBox(b, lo1, hi1);
  lo0.setMin(lo1);
  hi0.setMax(hi1);
  WakeBodiesIn(lo0, hi0);
}

// Whether a compound's child collider has moved against the rigidbody's object.
bool WorldImpl::ChildMoved(Body& b) {
  const btTransform toBody = b.offset.inverse() * OwnerWorld(*b.owner).inverse();
  const auto* compound = static_cast<const btCompoundShape*>(b.compound.get());
  bool moved = false;
  for (std::size_t k = 0; k < b.colliders.size(); ++k) {
    const Collider* c = b.colliders[k];
    if (!c) continue;
    const Transform& ct = c->sceneObject()->transform();
    const unsigned version = ct.version();
    if (version == b.childVersions[k]) continue;
    b.childVersions[k] = version;
    const btTransform placed =
        toBody * OwnerWorld(*c->sceneObject()) *
        btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(b.descs[k], ct.lossyScale())));
    const btTransform& now = compound->getChildTransform(static_cast<int>(k));
    if ((placed.getOrigin() - now.getOrigin()).length2() > 1e-10f ||
        std::fabs(std::fabs(placed.getRotation().dot(now.getRotation())) - 1.0f) > 1e-6f)
      moved = true;
  }
  return moved;
}

void WorldImpl::SyncIn() {
  std::vector<Rigidbody*> rescaled;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    Body& b = *bodies[i];
    const Transform& t = b.owner->transform();
    if (b.layer != b.owner->layer) {
      // Pairs were filtered by the old layer: enter the broadphase afresh.
      b.layer = b.owner->layer;
      RemoveFromWorld(b);
      AddToWorld(b);
    }
    const unsigned version = t.version();
    if (b.compound && b.isRigid() && ChildMoved(b)) rescaled.push_back(b.rigidbody);
    if (version == b.syncedVersion) continue;
    b.syncedVersion = version;
    const Vec3 scale = t.lossyScale();
    if (scale != b.syncedScale) {
      if (b.isRigid()) rescaled.push_back(b.rigidbody);
      else ReplaceStaticShape(b);
      continue;
    }
    switch (b.kind) {
      case BodyKind::Static:
      case BodyKind::Follower: PlaceStatic(b); break;
      case BodyKind::Dynamic: {
        btRigidBody* rb = b.rigid();
        const btTransform w = OwnerWorld(*b.owner) * b.offset;
        rb->setWorldTransform(w);
        rb->setInterpolationWorldTransform(w);
        rb->activate(true);
        world->updateSingleAabb(rb);
        break;
      }
      case BodyKind::Kinematic: {
        // Bullet derives the kinematic body's velocity from the move at the next step.
        btRigidBody* rb = b.rigid();
        rb->setWorldTransform(OwnerWorld(*b.owner) * b.offset);
        world->updateSingleAabb(rb);
        break;
      }
    }
  }
  for (Rigidbody* r : rescaled) KindChanged(*r);
  if (!rescaled.empty()) Flush();
}

void WorldImpl::SyncOut() {
  // Followers are placed after every moving body has been written (they ride on those
  // transforms), in the order of the list as the rest of the step.
  syncFollowers.clear();
  for (auto& bp : bodies) {
    Body& b = *bp;
    if (b.kind == BodyKind::Follower) syncFollowers.push_back(&b);
    if (b.kind != BodyKind::Dynamic || !b.object->isActive()) continue;
    const btTransform w = b.object->getWorldTransform() * b.offset.inverse();
    Transform& t = b.owner->transform();
    t.SetPositionAndRotation(ToVec3(w.getOrigin()), ToQuat(w.getRotation()));
    b.syncedVersion = t.version();
    for (std::size_t k = 0; k < b.childVersions.size(); ++k)
      if (b.colliders[k]) b.childVersions[k] = b.colliders[k]->sceneObject()->transform().version();
  }
  // Followers ride along with the transforms just written, and sleep with their body.
  for (Body* bp : syncFollowers) {
    Body& b = *bp;
    const Body* leader = b.rigidbody ? Access::link(*b.rigidbody).body : nullptr;
    const bool awake = leader && leader->object->isActive();
    if (awake != b.object->isActive()) b.object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
    const unsigned version = b.owner->transform().version();
    if (version != b.syncedVersion) {
      b.syncedVersion = version;
      PlaceStatic(b);
    }
  }
}

void WorldImpl::Step(float dt) {
  Flush();
  SyncIn();
  world->stepSimulation(dt, 0, dt);
  ++steps;
  SyncOut();
  events.clear();
  tracker.Update(*dispatcher, events);
}

}  // namespace engine::physics_detail
