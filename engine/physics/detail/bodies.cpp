// The world's bodies: registration of colliders and rigidbodies, building a body for each
// static collider and each rigidbody, and tearing them down again.
#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine::physics_detail {

namespace {

template <class T>
void EraseValue(std::vector<T*>& v, const T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// The registered lists keep each entry's index in its link, so that leaving one is a swap with
// the last entry: a crowd leaving in one frame costs one step per member, not a scan each.
template <class T>
void AddListed(std::vector<T*>& list, T* p) {
  Access::link(*p).slot = list.size();
  list.push_back(p);
}
template <class T>
void RemoveListed(std::vector<T*>& list, T* p) {
  const std::size_t i = Access::link(*p).slot;
  if (i + 1 != list.size()) {
    list[i] = list.back();
    Access::link(*list[i]).slot = i;
  }
  list.pop_back();
}

// The queues of pending work keep their order (it decides the order of builds): an entry that
// leaves is blanked in place, and the queue's consumer skips blanks.
template <class T>
void Enqueue(std::vector<T*>& queue, T* p, std::size_t& slot) {
  slot = queue.size();
  queue.push_back(p);
}
template <class T>
void Dequeue(std::vector<T*>& queue, const T* p, std::size_t slot) {
  if (slot < queue.size() && queue[slot] == p) queue[slot] = nullptr;
}

// Meshes and planes are static wherever they are: a rigidbody above one does not carry it.
bool AlwaysStatic(const Collider& c) {
  return dynamic_cast<const MeshCollider*>(&c) != nullptr || dynamic_cast<const PlaneCollider*>(&c) != nullptr;
}
bool InCells(const ColliderShape& d) { return d.kind == ShapeKind::Mesh && d.cellSize > 0.0f; }

}  // namespace

// ---------------------------------------------------------------- registration

void WorldImpl::Register(Collider& c) {
  ColliderLink& link = Access::link(c);
  if (link.world) return;
  link.world = &owner;
  link.id = nextId++;
  link.body = nullptr;
  link.child = 0;
  link.pending = true;
  link.changed = false;
  AddListed(colliders, &c);
  byId[link.id] = &c;
  Enqueue(pendingColliders, &c, link.pendingSlot);
}

void WorldImpl::Unregister(Collider& c) {
  ColliderLink& link = Access::link(c);
  if (link.world != &owner) return;
  tracker.Forget(link.id);
  RemoveListed(colliders, &c);
  byId.erase(link.id);
  if (link.pending) Dequeue(pendingColliders, &c, link.pendingSlot);
  if (link.changed) Dequeue(changedColliders, &c, link.changedSlot);
  if (Body* body = link.body) {
    if (body->isRigid()) {
      // Leave the slot empty so the other children keep their indices; the body is rebuilt
      // without it at the next flush.
      body->colliders[static_cast<std::size_t>(link.child)] = nullptr;
      Rigidbody& r = *body->rigidbody;
      RigidbodyLink& rl = Access::link(r);
      if (!rl.pending) {
        rl.pending = true;
        Enqueue(pendingRigidbodies, &r, rl.pendingSlot);
      }
    } else {
      link.body = nullptr;
      DestroyBody(body, true);
    }
  }
  link.world = nullptr;
  link.body = nullptr;
  link.id = 0;
  link.pending = false;
  link.changed = false;
}

void WorldImpl::ShapeChanged(Collider& c) {
  ColliderLink& link = Access::link(c);
  if (link.world != &owner || link.changed) return;
  link.changed = true;
  Enqueue(changedColliders, &c, link.changedSlot);
}

void WorldImpl::Register(Rigidbody& r) {
  RigidbodyLink& link = Access::link(r);
  if (link.world) return;
  link.world = &owner;
  link.body = nullptr;
  link.pending = true;
  link.enteredAt = steps;
  AddListed(rigidbodies, &r);
  Enqueue(pendingRigidbodies, &r, link.pendingSlot);
}

void WorldImpl::Unregister(Rigidbody& r) {
  RigidbodyLink& link = Access::link(r);
  if (link.world != &owner) return;
  RemoveListed(rigidbodies, &r);
  if (link.pending) Dequeue(pendingRigidbodies, &r, link.pendingSlot);
  if (Body* body = link.body) {
    if (btRigidBody* rb = body->rigid()) {
      Access::storedVelocity(r) = ToVec3(rb->getLinearVelocity());
      Access::storedAngularVelocity(r) = ToVec3(rb->getAngularVelocity());
    }
    std::vector<Collider*>& orphans = orphanScratch;
    orphans.clear();
    for (Collider* c : body->colliders)
      if (c) orphans.push_back(c);
    for (Body* f : body->followers) orphans.push_back(f->colliders.front());
    DestroyBody(body, true);
    // Its colliders stay in the world: static now, or part of a rigidbody further up.
    for (Collider* c : orphans) {
      ColliderLink& cl = Access::link(*c);
      if (!cl.pending) {
        cl.pending = true;
        Enqueue(pendingColliders, c, cl.pendingSlot);
      }
    }
  }
  link.world = nullptr;
  link.body = nullptr;
  link.pending = false;
  link.enteredAt = -1;
}

void WorldImpl::KindChanged(Rigidbody& r) {
  RigidbodyLink& link = Access::link(r);
  if (link.world != &owner || link.pending) return;
  link.pending = true;
  Enqueue(pendingRigidbodies, &r, link.pendingSlot);
}

// ---------------------------------------------------------------- flushing queued changes

void WorldImpl::Flush() {
  // Building one thing may queue another (a collider joining a rigidbody rebuilds it), so go
  // round until the queues are empty; a handful of rounds covers any real hierarchy.
  for (int round = 0; round < 8; ++round) {
    if (pendingRigidbodies.empty() && changedColliders.empty() && pendingColliders.empty()) break;
    flushingRigidbodies.clear();
    flushingRigidbodies.swap(pendingRigidbodies);
    for (Rigidbody* r : flushingRigidbodies) {
      if (!r) continue;  // left the world while waiting
      RigidbodyLink& link = Access::link(*r);
      if (link.world != &owner) continue;
      link.pending = false;
      BuildRigidBody(*r);
    }
    flushingColliders.clear();
    flushingColliders.swap(changedColliders);
    for (Collider* c : flushingColliders) {
      if (!c) continue;
      ColliderLink& link = Access::link(*c);
      link.changed = false;
      if (link.world != &owner || !link.body) continue;
      Body* body = link.body;
      if (body->isRigid()) {
        KindChanged(*body->rigidbody);
      } else if (body->trigger != c->isTrigger() || body->inCells != InCells(c->shape())) {
        // A trigger flag changes which pairs the body may have, and a mesh goes into cells or
        // out of them: build it again.
        link.body = nullptr;
        DestroyBody(body, true);
        link.pending = true;
        Enqueue(pendingColliders, c, link.pendingSlot);
      } else {
        ReplaceStaticShape(*body);
      }
    }
    flushingPending.clear();
    flushingPending.swap(pendingColliders);
    for (Collider* c : flushingPending) {
      if (!c) continue;
      ColliderLink& link = Access::link(*c);
      if (link.world != &owner) continue;
      link.pending = false;
      if (!link.body) HomeCollider(*c);
    }
  }
  if (refilterAll) {
    refilterAll = false;
    for (auto& b : bodies) {
      RemoveFromWorld(*b);
      AddToWorld(*b);
    }
  }
}

Rigidbody* WorldImpl::OwnerRigidbody(const Collider& c) const {
  if (AlwaysStatic(c)) return nullptr;
  // Walked for every collider a crowd brings in: no list is made on the way.
  for (const SceneObject* o = c.sceneObject(); o; o = o->parent())
    for (const auto& behaviour : o->behaviours())
      if (auto* r = dynamic_cast<Rigidbody*>(behaviour.get()); r && Access::link(*r).world == &owner) return r;
  return nullptr;
}

void WorldImpl::HomeCollider(Collider& c) {
  if (Rigidbody* r = OwnerRigidbody(c)) {
    RigidbodyLink& rl = Access::link(*r);
    if (!rl.pending) {
      rl.pending = true;
      Enqueue(pendingRigidbodies, r, rl.pendingSlot);
    }
    return;
  }
  if (AlwaysStatic(c)) {
    for (const SceneObject* o = c.sceneObject()->parent(); o; o = o->parent())
      if (o->GetBehaviour<Rigidbody>()) {
        const bool mesh = c.shape().kind == ShapeKind::Mesh;
        log::Warning(std::string(mesh ? "MeshCollider" : "PlaneCollider") + " on \"" + c.sceneObject()->name() + "\": " +
                     (mesh ? "mesh" : "plane") + " colliders are static; the rigidbody above it does not carry it");
        break;
      }
  }
  CreateStaticBody(c, BodyKind::Static, nullptr);
}

// ---------------------------------------------------------------- building bodies

btTransform WorldImpl::OwnerWorld(const SceneObject& o) const {
  const Transform& t = o.transform();
  return ToBt(t.position(), t.rotation());
}

std::unique_ptr<Body> WorldImpl::TakeBody() {
  if (spareBodies.empty()) return std::make_unique<Body>();
  std::unique_ptr<Body> body = std::move(spareBodies.back());
  spareBodies.pop_back();
  return body;
}

void WorldImpl::ReserveBodies(std::size_t count) {
  // On top of the spares kept from bodies that left (other bodies may enter first), trimmed to
  // what is kept from now on, so that asking every stage holds the memory at this stage's ask.
  spareLimit = std::max(kSpareBodiesKept, count);
  if (spareBodies.size() > spareLimit) spareBodies.resize(spareLimit);
  for (std::size_t i = 0; i < count; ++i) {
    auto body = std::make_unique<Body>();
    body->Reset();  // with the room a moving body needs
    spareBodies.push_back(std::move(body));
  }
  for (auto* list : {&colliders, &pendingColliders, &flushingPending, &flushingColliders, &changedColliders})
    list->reserve(list->size() + count);
  for (auto* list : {&rigidbodies, &pendingRigidbodies, &flushingRigidbodies}) list->reserve(list->size() + count);
  bodies.reserve(bodies.size() + count);
  // The id table's buckets, and its nodes: made and given back to its pool, which keeps them.
  byId.reserve(byId.size() + count);
  const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t i = 0; i < count; ++i) byId.emplace(top - static_cast<std::uint32_t>(i), nullptr);
  for (std::size_t i = 0; i < count; ++i) byId.erase(top - static_cast<std::uint32_t>(i));
  // Each newcomer meets the floor and a few neighbours (a pair is shared by two).
  tracker.Reserve(3 * count);
}

Body* WorldImpl::CreateStaticBody(Collider& c, BodyKind kind, Rigidbody* leader) {
  std::unique_ptr<Body> body = TakeBody();
  Body* b = body.get();
  b->kind = kind;
  if (kind != BodyKind::Static) b->pairedWith.reserve(kPairsReserved);
  b->owner = c.sceneObject();
  b->rigidbody = leader;
  b->trigger = c.isTrigger();
  b->layer = b->owner->layer;
  const Transform& t = b->owner->transform();
  b->syncedScale = t.lossyScale();
  b->syncedVersion = t.version();
  const ColliderShape desc = c.shape();
  b->colliders.push_back(&c);
  b->descs.push_back(desc);
  // A static mesh with a cell size is kept in cells (UpdateCells): its own object has no shape.
  b->inCells = kind == BodyKind::Static && InCells(desc);
  if (!b->inCells) b->shapes.push_back(MakeShape(desc, b->syncedScale, &liveShapes));
  b->offset = btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(desc, b->syncedScale)));
  b->object = std::make_unique<btCollisionObject>();
  if (!b->inCells) b->object->setCollisionShape(b->shapes.front().get());
  b->object->setWorldTransform(OwnerWorld(*b->owner) * b->offset);
  int flags = kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                       : btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b->object->setCollisionFlags(flags);
  b->object->setUserPointer(b);
  b->index = bodies.size();
  bodies.push_back(std::move(body));
  ColliderLink& link = Access::link(c);
  link.body = b;
  link.child = 0;
  if (b->inCells) UpdateCells(*b);  // the cells enter the world as they are made
  AddToWorld(*b);
  if (kind == BodyKind::Static) {
    // A new static shape may land under or around sleeping bodies: let them notice it.
    btVector3 lo, hi;
    BodyBox(*b, lo, hi);
    WakeBodiesIn(lo, hi, true);
  }
  return b;
}

void WorldImpl::BuildRigidBody(Rigidbody& r) {
  RigidbodyLink& rl = Access::link(r);
  // The colliders that belong to this rigidbody now: below it, with no nearer rigidbody.
  std::vector<Collider*>& mine = buildMine;
  mine.clear();
  r.sceneObject()->GetBehavioursInChildren<Collider>(buildFound);
  for (Collider* c : buildFound) {
    if (Access::link(*c).world != &owner || OwnerRigidbody(*c) != &r) continue;
    mine.push_back(c);
  }
  Vec3 velocity = Access::storedVelocity(r);
  Vec3 spin = Access::storedAngularVelocity(r);
  if (Body* old = rl.body) {
    if (btRigidBody* rb = old->rigid()) {
      velocity = ToVec3(rb->getLinearVelocity());
      spin = ToVec3(rb->getAngularVelocity());
    }
    DestroyBody(old, false);
  }
  // Take the claimed colliders out of the bodies they sit in (static ones, or a rigidbody
  // further up that must give them up).
  for (Collider* c : mine) {
    ColliderLink& cl = Access::link(*c);
    Body* b = cl.body;
    if (!b) continue;
    if (b->isRigid()) {
      b->colliders[static_cast<std::size_t>(cl.child)] = nullptr;
      KindChanged(*b->rigidbody);
    } else {
      DestroyBody(b, false);
    }
    cl.body = nullptr;
  }
  Access::storedVelocity(r) = velocity;
  Access::storedAngularVelocity(r) = spin;
  CreateRigidBody(r, mine);
}

Body* WorldImpl::CreateRigidBody(Rigidbody& r, const std::vector<Collider*>& mine) {
  std::vector<Collider*>& solid = buildSolid;
  std::vector<Collider*>& triggers = buildTriggers;
  solid.clear();
  triggers.clear();
  for (Collider* c : mine) (c->isTrigger() ? triggers : solid).push_back(c);
  const bool triggerOnly = solid.empty() && !triggers.empty();
  std::vector<Collider*>& parts = triggerOnly ? triggers : solid;

  std::unique_ptr<Body> body = TakeBody();
  Body* b = body.get();
  b->kind = r.isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
  b->pairedWith.reserve(kPairsReserved);
  b->owner = r.sceneObject();
  b->rigidbody = &r;
  b->trigger = triggerOnly;
  b->layer = b->owner->layer;
  const Transform& t = b->owner->transform();
  b->syncedScale = t.lossyScale();
  const btTransform ownerWorld = OwnerWorld(*b->owner);

  btCollisionShape* shape = nullptr;
  if (parts.size() == 1 && parts.front()->sceneObject() == b->owner) {
    // The common case: one collider on the rigidbody's own object, no compound needed.
    const ColliderShape desc = parts.front()->shape();
    b->colliders.push_back(parts.front());
    b->descs.push_back(desc);
    b->shapes.push_back(MakeShape(desc, b->syncedScale, &liveShapes));
    b->offset = btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(desc, b->syncedScale)));
    shape = b->shapes.front().get();
  } else {
    // Children placed in the owner's frame, around their volume-weighted centre.
    std::vector<btTransform>& local = buildPlaced;
    local.clear();
    btVector3 centre(0, 0, 0);
    float weight = 0.0f;
    for (Collider* c : parts) {
      const Transform& ct = c->sceneObject()->transform();
      const Vec3 scale = ct.lossyScale();
      const ColliderShape desc = c->shape();
      b->colliders.push_back(c);
      b->descs.push_back(desc);
      b->shapes.push_back(MakeShape(desc, scale, &liveShapes));
      b->childVersions.push_back(ct.version());
      const btTransform placed =
          ownerWorld.inverse() * OwnerWorld(*c->sceneObject()) *
          btTransform(btQuaternion::getIdentity(), ToBt(ScaledCenter(desc, scale)));
      local.push_back(placed);
      const float w = ShapeVolume(*b->shapes.back().get());
      centre += placed.getOrigin() * w;
      weight += w;
    }
    if (weight > 0.0f) centre /= weight;
    b->offset = btTransform(btQuaternion::getIdentity(), centre);
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i)
      compound->addChildShape(b->offset.inverse() * local[i], b->shapes[i].get());
    b->compound = OwnedShape(std::move(compound), nullptr, &liveShapes);
    shape = b->compound.get();
  }

  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
  auto rb = std::make_unique<btRigidBody>(info);
  rb->setWorldTransform(ownerWorld * b->offset);
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  int flags = rb->getCollisionFlags();
  if (b->kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb->setCollisionFlags(flags);
  rb->setUserPointer(b);
  b->object = std::move(rb);
  b->syncedVersion = t.version();
  b->index = bodies.size();
  bodies.push_back(std::move(body));
  for (std::size_t i = 0; i < b->colliders.size(); ++i) {
    ColliderLink& cl = Access::link(*b->colliders[i]);
    cl.body = b;
    cl.child = static_cast<int>(i);
  }
  Access::link(r).body = b;
  Access::ApplySettings(r);  // mass and inertia before the body enters the world
  AddToWorld(*b);
  Access::ApplySettings(r);  // gravity after: adding a body sets the world's gravity on it
  btRigidBody* live = b->rigid();
  // Entering: no step has run since it was registered (it may be built more than once before
  // that, as its colliders join).
  const bool entering = Access::link(r).enteredAt == steps;
  if (b->kind == BodyKind::Kinematic) {
    live->setActivationState(DISABLE_DEACTIVATION);
  } else {
    const Vec3 v = Access::storedVelocity(r), w = Access::storedAngularVelocity(r);
    live->setLinearVelocity(ToBt(v));
    live->setAngularVelocity(ToBt(w));
    // A body placed at rest may skip Bullet's wait before sleeping; it has no contact points
    // yet, which is why a ground swap also checks what sleeping bodies stand on.
    if (entering && r.startAsleep() && v == Vec3(0.0f) && w == Vec3(0.0f)) live->forceActivationState(ISLAND_SLEEPING);
    else live->activate(true);
  }
  if (!triggerOnly)
    for (Collider* c : triggers) b->followers.push_back(CreateStaticBody(*c, BodyKind::Follower, &r));
  return b;
}

// ---------------------------------------------------------------- teardown

void WorldImpl::DestroyBody(Body* body, bool wakeNeighbours) {
  std::vector<Body*> followers;
  followers.swap(body->followers);
  for (Body* f : followers) {
    Access::link(*f->colliders.front()).body = nullptr;
    DestroyBody(f, false);
  }
  btVector3 lo, hi;
  BodyBox(*body, lo, hi);
  RemoveFromWorld(*body);
  if (wakeNeighbours) WakeBodiesIn(lo, hi);  // whatever rested on it must fall now
  for (Collider* c : body->colliders)
    if (c && Access::link(*c).body == body) Access::link(*c).body = nullptr;
  if (body->isRigid() && body->rigidbody && Access::link(*body->rigidbody).body == body)
    Access::link(*body->rigidbody).body = nullptr;
  if (body->kind == BodyKind::Follower && body->rigidbody)
    if (Body* leader = Access::link(*body->rigidbody).body)
      EraseValue(leader->followers, body);
  const std::size_t i = body->index;
  if (i + 1 != bodies.size()) {
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
  }
  // Kept for the next body, while there is room among the spares: Reset frees the object, then
  // its shapes, as deleting it would.
  std::unique_ptr<Body> gone = std::move(bodies.back());
  bodies.pop_back();
  if (spareBodies.size() >= spareLimit) return;  // `gone` is deleted
  gone->Reset();
  spareBodies.push_back(std::move(gone));
}

void WorldImpl::AddToWorld(Body& b) {
  const int group = btBroadphaseProxy::DefaultFilter;
  const int mask = btBroadphaseProxy::AllFilter;
  if (btRigidBody* rb = b.rigid()) {
    world->addRigidBody(rb, group, mask);
  } else if (b.inCells) {
    b.object->forceActivationState(ISLAND_SLEEPING);  // stands for static cells: never awake
    for (auto& cell : b.cells)
      if (!cell->object->getBroadphaseHandle()) {
        world->addCollisionObject(cell->object.get(), group, mask);
        cell->object->forceActivationState(ISLAND_SLEEPING);
      }
  } else {
    world->addCollisionObject(b.object.get(), group, mask);
    // Static shapes sleep so that Bullet skips them against sleeping bodies; a follower sleeps
    // when the body it follows does.
    bool awake = false;
    if (b.kind == BodyKind::Follower && b.rigidbody)
      if (Body* leader = Access::link(*b.rigidbody).body) awake = leader->object->isActive();
    b.object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
  }
}

void WorldImpl::RemoveFromWorld(Body& b) {
  if (btRigidBody* rb = b.rigid()) {
    world->removeRigidBody(rb);
  } else if (b.inCells) {
    for (auto& cell : b.cells)
      if (cell->object->getBroadphaseHandle()) world->removeCollisionObject(cell->object.get());
  } else {
    world->removeCollisionObject(b.object.get());
  }
}

void WorldImpl::WakeBodiesIn(const btVector3& min, const btVector3& max, bool sparePlaced) {
  struct Waker : btBroadphaseAabbCallback {
    std::int64_t step = 0;
    bool sparePlaced = false;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      Body* b = BodyOf(object);
      if (!b || b->kind != BodyKind::Dynamic) return true;
      // A body placed asleep in this very step rests on whatever is built around it.
      if (sparePlaced && !object->isActive() && b->rigidbody && b->rigidbody->startAsleep() &&
          Access::link(*b->rigidbody).enteredAt == step)
        return true;
      object->activate(true);
      return true;
    }
  } waker;
  waker.step = steps;
  waker.sparePlaced = sparePlaced;
  broadphase->aabbTest(min, max, waker);
}

}  // namespace engine::physics_detail
