// DynamicsWorld against Bullet's own world: the removal of a moving body leaves the lists exactly
// as Bullet's removal does (same order), whatever the order of additions and removals; and a
// step that leaves sleeping bodies out of its prediction moves everything exactly as Bullet's
// step does, bodies that sleep, wake and fall asleep again included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/detail/dynamics_world.hpp"

namespace {

struct Worlds {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
};

struct Bodies {
  btSphereShape shape{0.5f};
  std::vector<std::unique_ptr<btRigidBody>> list;
  explicit Bodies(int n) {
    for (int i = 0; i < n; ++i) {
      // Every third one static (mass 0): Bullet does not list those as moving.
      const btScalar mass = i % 3 == 2 ? 0.0f : 1.0f;
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape.calculateLocalInertia(mass, inertia);
      auto body = std::make_unique<btRigidBody>(mass, nullptr, &shape, inertia);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(2.0f * static_cast<float>(i), 0, 0)));
      list.push_back(std::move(body));
    }
  }
};

// The indices (in `bodies`) of what the world lists, moving bodies then all objects.
std::vector<int> Listed(btDiscreteDynamicsWorld& w, const Bodies& bodies) {
  std::vector<int> out;
  auto index = [&](const btCollisionObject* o) {
    for (std::size_t i = 0; i < bodies.list.size(); ++i)
      if (bodies.list[i].get() == o) return static_cast<int>(i);
    return -1;
  };
  for (int i = 0; i < w.getNonStaticRigidBodies().size(); ++i) out.push_back(index(w.getNonStaticRigidBodies()[i]));
  out.push_back(-100);
  for (int i = 0; i < w.getNumCollisionObjects(); ++i) out.push_back(index(w.getCollisionObjectArray()[i]));
  return out;
}

TEST(DynamicsWorld, RemovesMovingBodiesLeavingTheListsAsBulletDoes) {
  Worlds ours, bullets;
  ours.world = std::make_unique<engine::physics_detail::DynamicsWorld>(&ours.dispatcher, &ours.broadphase, &ours.solver, &ours.config);
  bullets.world = std::make_unique<btDiscreteDynamicsWorld>(&bullets.dispatcher, &bullets.broadphase, &bullets.solver, &bullets.config);
  Bodies a(12), b(12);
  for (int i = 0; i < 12; ++i) {
    ours.world->addRigidBody(a.list[i].get());
    bullets.world->addRigidBody(b.list[i].get(), 1, -1);
  }
  // Removals from the middle, the front, the end, static ones, then some added back.
  const struct { bool add; int i; } steps[] = {{false, 4}, {false, 0}, {false, 11}, {false, 5}, {false, 7},
                                               {false, 1}, {true, 4},   {true, 0},   {false, 10}, {false, 3},
                                               {true, 11}, {false, 6},  {false, 4},  {false, 9}};
  std::vector<bool> in(12, true);
  for (const auto& [add, i] : steps) {
    SCOPED_TRACE((add ? "add " : "remove ") + std::to_string(i));
    if (add) {
      ours.world->addRigidBody(a.list[i].get(), 1, -1);
      bullets.world->addRigidBody(b.list[i].get());
    } else {
      ours.world->removeRigidBody(a.list[i].get());
      bullets.world->removeRigidBody(b.list[i].get());
    }
    in[i] = add;
    ASSERT_EQ(Listed(*ours.world, a), Listed(*bullets.world, b));
  }
  // Removing through the collision world's call takes the same path.
  ours.world->removeCollisionObject(a.list[8].get());
  bullets.world->removeCollisionObject(b.list[8].get());
  in[8] = false;
  EXPECT_EQ(Listed(*ours.world, a), Listed(*bullets.world, b));
  for (int i = 0; i < 12; ++i)
    if (in[i]) {
      ours.world->removeRigidBody(a.list[i].get());
      bullets.world->removeRigidBody(b.list[i].get());
      ASSERT_EQ(Listed(*ours.world, a), Listed(*bullets.world, b));
    }
  EXPECT_EQ(ours.world->getNumCollisionObjects(), 0);
  EXPECT_EQ(ours.world->getNonStaticRigidBodies().size(), 0);
}

// Bit for bit: the same floats, not merely close ones.
bool Same(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }
bool Same(const btTransform& a, const btTransform& b) {
  return Same(a.getOrigin(), b.getOrigin()) && Same(a.getBasis()[0], b.getBasis()[0]) &&
         Same(a.getBasis()[1], b.getBasis()[1]) && Same(a.getBasis()[2], b.getBasis()[2]);
}

// A floor, a row of touching boxes put to sleep on it (one island), a lone sleeper further off,
// and a ball dropped onto the row: its landing wakes the row, which settles and sleeps again.
struct Scene {
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  btSphereShape ballShape{0.4f};
  std::vector<std::unique_ptr<btRigidBody>> bodies;  // floor, row..., lone, ball

  btRigidBody* Add(btCollisionShape& shape, btScalar mass, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    bodies.push_back(std::make_unique<btRigidBody>(mass, nullptr, &shape, inertia));
    // Placed as the engine places a body: its interpolated transform with it.
    bodies.back()->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * mass), at));
    bodies.back()->setInterpolationWorldTransform(bodies.back()->getWorldTransform());
    return bodies.back().get();
  }
  explicit Scene(btDiscreteDynamicsWorld& w) {
    w.addRigidBody(Add(floorShape, 0, btVector3(0, -0.5f, 0)));
    for (int i = 0; i < 6; ++i) {
      btRigidBody* box = Add(boxShape, 1, btVector3(1.0f * static_cast<float>(i), 0.5f, 0));
      w.addRigidBody(box);
      box->forceActivationState(ISLAND_SLEEPING);
    }
    btRigidBody* lone = Add(boxShape, 1, btVector3(10, 0.5f, 5));
    w.addRigidBody(lone);
    lone->forceActivationState(ISLAND_SLEEPING);
    btRigidBody* ball = Add(ballShape, 2, btVector3(2.3f, 3.0f, 0.2f));
    w.addRigidBody(ball);
    ball->setAngularVelocity(btVector3(0, 0, 3));
  }
};

TEST(DynamicsWorld, StepsSleepingAndWokenBodiesAsBulletDoes) {
  Worlds ours, bullets;
  ours.world = std::make_unique<engine::physics_detail::DynamicsWorld>(&ours.dispatcher, &ours.broadphase, &ours.solver, &ours.config);
  bullets.world = std::make_unique<btDiscreteDynamicsWorld>(&bullets.dispatcher, &bullets.broadphase, &bullets.solver, &bullets.config);
  Scene a(*ours.world), b(*bullets.world);
  bool rowWoke = false, rowSleptAgain = false;
  for (int step = 0; step < 600; ++step) {
    if (step == 400) {  // the lone sleeper is pushed awake between steps, as a script would
      a.bodies[7]->setLinearVelocity(btVector3(0, 0, 2));
      a.bodies[7]->activate(true);
      b.bodies[7]->setLinearVelocity(btVector3(0, 0, 2));
      b.bodies[7]->activate(true);
    }
    ours.world->stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
    bullets.world->stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
    for (std::size_t i = 0; i < a.bodies.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(step) + " body " + std::to_string(i));
      const btRigidBody& x = *a.bodies[i];
      const btRigidBody& y = *b.bodies[i];
      ASSERT_TRUE(Same(x.getWorldTransform(), y.getWorldTransform()));
      ASSERT_TRUE(Same(x.getLinearVelocity(), y.getLinearVelocity()));
      ASSERT_TRUE(Same(x.getAngularVelocity(), y.getAngularVelocity()));
      ASSERT_EQ(x.getActivationState(), y.getActivationState());
    }
    const bool rowAwake = a.bodies[3]->isActive();
    rowWoke = rowWoke || rowAwake;
    rowSleptAgain = rowSleptAgain || (rowWoke && !rowAwake);
  }
  // The case was what it says: the row woke, moved and fell asleep again; the lone box moved.
  EXPECT_TRUE(rowWoke);
  EXPECT_TRUE(rowSleptAgain);
  EXPECT_GT(a.bodies[7]->getWorldTransform().getOrigin().z(), 5.1f);
}

}  // namespace
