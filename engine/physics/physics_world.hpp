// The 3D physics world (Bullet): one per run, registered as a runtime service. It holds the
// bodies of every active collider and rigidbody of every loaded scene and steps them at a fixed
// rate from the frame loop's physics stage.
//
// One fixed step: structural changes are applied, transforms are copied into the bodies, Bullet
// steps, moved bodies are copied back into their transforms, and then the contacts that began
// or ended in that step are reported to the scene behaviours of the colliders' objects (and of
// the rigidbody's object when that is another one): OnTriggerEnter / OnTriggerExit when one of
// the two is a trigger, OnCollisionEnter otherwise. Each begin and each end is reported once:
// a contact begins when the two shapes touch and ends once they are more than Bullet's contact
// breaking threshold (2 cm) apart, and a body that falls asleep keeps its contacts.
// A collider that is disabled, or whose object is deactivated, leaves the world at once: its
// contacts end silently, and no report naming it is delivered afterwards, not even one that
// was already due in the same step. Reports go to enabled behaviours only.
//
// Which pairs meet: one of the two is a dynamic rigidbody, or one is a trigger and they are not
// both static; and their layers must meet in the layer matrix (a compound
// body meets by its rigidbody object's layer; casts test each collider's own layer). A static
// collider moved by its transform wakes the bodies around its old and new place, so a moving
// trigger also finds figures that were asleep.
//
// The world must be destroyed before the runtime it serves.
#pragma once

#include <cstddef>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/math.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/render/ray.hpp"

namespace engine {

class FrameLoop;
class Runtime;
class Collider;
class Rigidbody;
namespace physics_detail {
struct WorldImpl;
}

struct PhysicsStats {
  int bodies = 0;          // collision objects in the Bullet world
  int shapes = 0;          // collision shapes alive (compounds included)
  int manifolds = 0;       // contact manifolds held by the dispatcher
  int trackedPairs = 0;    // collider pairs whose contact is being followed
  std::int64_t steps = 0;  // fixed steps taken
};

class PhysicsWorld {
 public:
  static constexpr float kDefaultFixedTimeStep = 1.0f / 60.0f;

  // Registers the world as `runtime`'s PhysicsWorld service and takes in the colliders and
  // rigidbodies that are already live there.
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Steps the world from `loop`'s physics stage. The hook goes quiet if the world goes first.
  void AttachTo(FrameLoop& loop);

  // Advances by `deltaTime` seconds: as many fixed steps as the accumulated time holds, at
  // most `maxStepsPerFrame`; time beyond that is dropped so a slow frame cannot snowball.
  void Simulate(float deltaTime);
  // Exactly one fixed step (tests, benchmarks, tools).
  void Step();
  // Applies pending collider changes and copies moved transforms into the bodies. Queries do
  // this by themselves.
  void SyncTransforms();
  // Makes room for `bodies` more moving bodies (one collider each, a handful of contacts) to
  // enter the world without an allocation of the engine's: for a crowd made ahead of its use,
  // which then joins during play. Bullet's own objects are still made as they enter. What it
  // keeps does not add up over calls: each call trims what the last one kept.
  void ReserveBodies(std::size_t bodies);

  float fixedTimeStep() const { return fixedTimeStep_; }
  void SetFixedTimeStep(float seconds);  // > 0
  int maxStepsPerFrame() const { return maxStepsPerFrame_; }
  void SetMaxStepsPerFrame(int steps);  // >= 1
  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);
  // How two bodies overlapping by more than a few centimetres are pushed apart. With split
  // impulses (the default) the overlap is undone by moving them, which adds no speed: a pile
  // settles calmly and a body squeezed into the ground is not thrown out. Without, the contact
  // pushes them apart with speed as it does for a shallow overlap, and bodies that keep walking
  // into one another spread out instead of packing together.
  bool splitImpulse() const;
  void SetSplitImpulse(bool on);
  // The contact solver's passes per step (10 at first): fewer cost less per contact, and leave
  // a pile of bodies pressing on one another a little softer.
  int solverIterations() const;
  void SetSolverIterations(int iterations);  // >= 1
  // Whether a moved body's new pairs are found in one pass over all bodies at the step (the
  // cheaper way when most bodies move every step, a crowd walking) instead of one search for
  // each body as it moves (the default: cheaper when a few move among many at rest). The same
  // pairs are found either way, in another order.
  bool deferredPairSearch() const;
  void SetDeferredPairSearch(bool deferred);
  // Whether casts report trigger colliders when they do not say otherwise.
  bool queriesHitTriggers = true;

  // The layer collision matrix (symmetric; every layer meets every layer at first).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  LayerMask collisionMask(int layer) const;

  // The nearest collider that the ray from `origin` along `direction` meets within
  // `maxDistance`, among the colliders whose object's layer is in `mask`.
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kInfinity, LayerMask mask = kAllLayers,
                                    TriggerQuery triggers = TriggerQuery::UseGlobal);
  // The same along a ray (a camera's ray through a screen point, say).
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                    LayerMask mask = kAllLayers,
                                    TriggerQuery triggers = TriggerQuery::UseGlobal);
  // The nearest collider on the segment from `start` to `end`, among the layers of `mask`.
  std::optional<RaycastHit> Linecast(const Vec3& start, const Vec3& end,
                                     LayerMask mask = kAllLayers,
                                     TriggerQuery triggers = TriggerQuery::UseGlobal);

  PhysicsStats stats() const;

  static constexpr float kInfinity = 3.4e38f;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend struct physics_detail::WorldImpl;

  std::unique_ptr<physics_detail::WorldImpl> impl_;
  Runtime& runtime_;
  std::shared_ptr<PhysicsWorld*> hookTarget_;
  float fixedTimeStep_ = kDefaultFixedTimeStep;
  int maxStepsPerFrame_ = 3;
  double accumulator_ = 0.0;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
};

}  // namespace engine
