// Bullet's dynamics world, with each moving body's place in the world's list of moving bodies
// kept on the body, so that taking one out finds it at once. Bullet's own removal searches that
// list from the start, which made a crowd leaving at once (the end of a collect phase with
// thousands of figures) quadratic.
//
// The removal is the same as Bullet's (the body's entry swapped with the last, the list one
// shorter, then the object taken out of the collision world), so the list keeps the order it
// would have had, and the simulation with it. The place is kept in the body's user index 3,
// which nothing else of ours uses.
//
// The prediction before a step (damping, then the transform the velocities would give) skips
// sleeping bodies. Bullet runs it over every moving body, asleep or not, though a sleeping
// body's velocities are zero (Bullet zeroes them at the end of each step it sleeps through, and
// whatever sets a velocity wakes it first) and its predicted transform is read only while it is
// awake (a body woken in the step gets a fresh prediction before it moves). A crowd resting on
// the ground then costs nothing there. What Bullet's pass also did for a sleeper, bring its
// interpolated transform (which widens its box) to where it stands, is done where a body is
// placed: whoever moves a body sets both transforms, as the world's build and sync do.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;

 private:
  void NoteAdded(btRigidBody* body, int sizeBefore);
};

}  // namespace engine::physics_detail
