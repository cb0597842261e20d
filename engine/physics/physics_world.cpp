// PhysicsWorld: the service, the fixed-step accumulator, settings and statistics.
#include "engine/physics/physics_world.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/access.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/runtime.hpp"

namespace engine {

using physics_detail::Access;

// The initializer passes `*this` on while this object is still being built; that holds because
// `WorldImpl`'s constructor only stores the reference. The default `gravity_` is already set when
// the body runs, and goes to Bullet before any rigidbody is registered.
PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : impl_(std::make_unique<physics_detail::WorldImpl>(*this)),
      runtime_(runtime),
      hookTarget_(std::make_shared<PhysicsWorld*>(this)) {
  if (runtime_.GetService<PhysicsWorld>())
    log::Warning("PhysicsWorld: a second world replaces the runtime's first one");
  runtime_.SetService<PhysicsWorld>(this);
  impl_->world->setGravity(physics_detail::ToBt(gravity_));
  // Take in what is already in play; everything enabled later registers itself.
  for (const auto& scene : runtime_.scenes().scenes()) {
    for (Rigidbody* r : scene->FindBehaviours<Rigidbody>())
      if (r->isActiveAndEnabled()) impl_->Register(*r);
    for (Collider* c : scene->FindBehaviours<Collider>())
      if (c->isActiveAndEnabled()) impl_->Register(*c);
  }
}

// Emptying the shared cell first turns hooks still held by a frame loop into no-ops. The service
// slot is cleared only if it still names this world, since a later one may have taken it.
PhysicsWorld::~PhysicsWorld() {
  *hookTarget_ = nullptr;
  if (runtime_.GetService<PhysicsWorld>() == this) runtime_.SetService<PhysicsWorld>(nullptr);
}

// The hook captures the shared cell, not `this`, so it can outlive the world. Each call adds
// another hook, and two would count the same frame time twice.
void PhysicsWorld::AttachTo(FrameLoop& loop) {
  std::shared_ptr<PhysicsWorld*> target = hookTarget_;
  loop.AddHook(FrameStage::Physics, [target](float dt) {
    if (PhysicsWorld* w = *target) w->Simulate(dt);
  });
}

void PhysicsWorld::Simulate(float deltaTime) {
  // Written as a negation so that NaN is refused along with zero and negative times.
  if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return;
  // A step is due once the accumulated time reaches the fixed step, give or take float error
  // (frames of exactly 1/60 s must step once each).
  constexpr double kSlack = 1e-6;
  accumulator_ += deltaTime;
  int taken = 0;
  while (accumulator_ + kSlack >= fixedTimeStep_ && taken < maxStepsPerFrame_) {
    Step();
    // The remainder carries over: at 1/60 s, a 0.04 s frame takes two steps and leaves about
    // 0.0067 s. It can dip just below zero when the slack let a step through early.
    accumulator_ -= fixedTimeStep_;
    ++taken;
  }
  // Still due here means the step cap ended the loop. Whole steps are dropped and the fraction
  // kept: 0.11 s with three steps leaves 0.06 s, which becomes 0.01 s.
  if (accumulator_ + kSlack >= fixedTimeStep_) accumulator_ = std::fmod(accumulator_, double(fixedTimeStep_));
}

void PhysicsWorld::Step() {
  physics_detail::WorldImpl& w = *impl_;
  if (w.stepping) {
    log::Error("PhysicsWorld: Step called from inside a step or a contact report; ignored");
    return;
  }
  // Stays set through `Dispatch`, because a nested step would clear the event list being reported.
  w.stepping = true;
  w.Step(fixedTimeStep_);
  w.Dispatch();
  w.stepping = false;
}

// Flushing comes first so that newly built bodies exist when transforms are copied in. No time
// passes and no contacts are reported.
void PhysicsWorld::SyncTransforms() {
  impl_->Flush();
  impl_->SyncIn();
}

void PhysicsWorld::ReserveBodies(std::size_t bodies) { impl_->ReserveBodies(bodies); }

void PhysicsWorld::SetFixedTimeStep(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    log::Error("PhysicsWorld: the fixed time step must be a positive number of seconds");
    return;
  }
  fixedTimeStep_ = seconds;
}

void PhysicsWorld::SetMaxStepsPerFrame(int steps) {
  if (steps < 1) {
    log::Error("PhysicsWorld: at least one step per frame is needed");
    return;
  }
  maxStepsPerFrame_ = steps;
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  impl_->world->setGravity(physics_detail::ToBt(gravity));
  // Bullet stores gravity in each body, and its world setter passes over sleeping ones, so every
  // registered rigidbody gets its settings again.
  for (Rigidbody* r : impl_->rigidbodies) Access::ApplySettings(*r);
}

bool PhysicsWorld::splitImpulse() const { return impl_->world->getSolverInfo().m_splitImpulse != 0; }

void PhysicsWorld::SetSplitImpulse(bool on) { impl_->world->getSolverInfo().m_splitImpulse = on ? 1 : 0; }

bool PhysicsWorld::deferredPairSearch() const { return impl_->broadphase->m_deferedcollide; }

void PhysicsWorld::SetDeferredPairSearch(bool deferred) { impl_->broadphase->m_deferedcollide = deferred; }

int PhysicsWorld::solverIterations() const { return impl_->world->getSolverInfo().m_numIterations; }

void PhysicsWorld::SetSolverIterations(int iterations) {
  if (iterations < 1) {
    log::Error("PhysicsWorld: the solver needs at least one iteration per step");
    return;
  }
  impl_->world->getSolverInfo().m_numIterations = iterations;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    log::Error("PhysicsWorld: layers are 0..31");
    return;
  }
  auto& m = impl_->filter.matrix;
  const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
  // Both rows change because `PairFilter::Allows` reads only the first body's row, and either body
  // may come first. Ignoring 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
  if (ignore) {
    m[ia] &= ~LayerBit(b);
    m[ib] &= ~LayerBit(a);
  } else {
    m[ia] |= LayerBit(b);
    m[ib] |= LayerBit(a);
  }
  // Bullet asks the filter when a pair forms, so pairs already cached still carry the old answer.
  impl_->refilterAll = true;
}

// An out-of-range layer on either side yields an empty mask, so the pair reads as ignored.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  return (collisionMask(a) & LayerBit(b)) == 0;
}

LayerMask PhysicsWorld::collisionMask(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return 0;
  return impl_->filter.matrix[static_cast<std::size_t>(layer)];
}

PhysicsStats PhysicsWorld::stats() const {
  PhysicsStats s;
  s.bodies = impl_->world->getNumCollisionObjects();
  s.shapes = impl_->liveShapes;
  s.manifolds = impl_->dispatcher->getNumManifolds();
  s.trackedPairs = impl_->tracker.pairCount();
  s.steps = impl_->steps;
  return s;
}

}  // namespace engine
