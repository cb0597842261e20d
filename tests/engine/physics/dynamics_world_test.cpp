// DynamicsWorld's removal of a moving body: the world's lists end up exactly as Bullet's own
// removal leaves them (same order), whatever the order of additions and removals.
#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
