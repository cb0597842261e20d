// DynamicsWorld: a moving body's removal without searching the list of moving bodies, and the
// prediction before a step over the awake bodies only.
#include "engine/physics/detail/dynamics_world.hpp"

namespace engine::physics_detail {

void DynamicsWorld::NoteAdded(btRigidBody* body, int sizeBefore) {
  // Bullet lists a body that is not static (it puts a static one to sleep instead).
  if (m_nonStaticRigidBodies.size() > sizeBefore && m_nonStaticRigidBodies[sizeBefore] == body)
    body->setUserIndex3(sizeBefore);
  else
    body->setUserIndex3(-1);
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body);
  NoteAdded(body, before);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  const int before = m_nonStaticRigidBodies.size();
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  NoteAdded(body, before);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  const int i = body->getUserIndex3();
  if (i < 0 || i >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[i] != body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);  // not listed by us: Bullet's own search
    return;
  }
  const int last = m_nonStaticRigidBodies.size() - 1;
  if (i != last) {
    m_nonStaticRigidBodies.swap(i, last);
    m_nonStaticRigidBodies[i]->setUserIndex3(i);
  }
  m_nonStaticRigidBodies.pop_back();
  body->setUserIndex3(-1);
  btCollisionWorld::removeCollisionObject(body);
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

}  // namespace engine::physics_detail
