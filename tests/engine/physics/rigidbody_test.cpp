// Rigid bodies: gravity, velocity, kinematic bodies, rotation locks, the fixed-step
// accumulator, compounds, and bodies going in and out of the world.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using namespace sinkhole::test::physics;

namespace {

// Builds small scenes, lets simulated time pass, and compares positions, velocities and contact
// records with values worked out by hand. The fixture gives each test its own scene, frame loop
// and world; Ball and Ground put objects into the scene, and Rb fetches a ball's rigidbody. A
// frame of 1/60 s runs one fixed step, so frame counts read as time: 60 frames are one second. The
// last test builds its own loop and world, because it looks at colliders before the world exists
// and after it is gone.
class RigidbodyTest : public PhysicsFixture {};

// Step k moves the ball at speed k * g * dt, so after n steps it has dropped g * dt² * (1 + 2 +
// ... + n). For 30 steps that is 9.81 / 3600 * 465, about 1.27 m, where the continuous formula
// gives 1.23 m; the tolerance tells the two apart.
TEST_F(RigidbodyTest, FallsUnderGravityStepByStep) {
  SceneObject* ball = Ball("Ball", Vec3(0, 10, 0), 0.5f);
  const float dt = 1.0f / 60.0f, g = 9.81f;
  for (int n = 1; n <= 30; ++n) {
    loop.Frame(dt);
    // Semi-implicit Euler: velocity first, then position.
    EXPECT_NEAR(ball->transform().position().y, 10.0f - g * dt * dt * float(n * (n + 1)) / 2.0f, 1e-4f) << n;
  }
  EXPECT_NEAR(Rb(ball)->velocity().y, -g * dt * 30.0f, 1e-4f);
  EXPECT_EQ(world.stats().steps, 30);
}

TEST_F(RigidbodyTest, WithoutGravityAVelocityCarriesItExactly) {
  SceneObject* ball = Ball("Ball", Vec3(0, 10, 0), 0.5f);
  Rb(ball)->SetUseGravity(false);
  Rb(ball)->SetVelocity(Vec3(1, 0, 2));
  loop.RunFrames(60);
  EXPECT_NEAR(glm::distance(ball->transform().position(), Vec3(1, 10, 2)), 0.0f, 1e-4f);
}

// Two balls overlapping by 40 cm, without gravity: split impulses undo the overlap by moving
// them and leave them still; without, the contact pushes them apart with speed.
TEST_F(RigidbodyTest, DeepOverlapsAreMovedApartWithSplitImpulsesAndPushedApartWithout) {
  EXPECT_TRUE(world.splitImpulse()) << "the default";
  world.SetGravity(Vec3(0.0f));
  const struct {
    bool split;
    float fastest;  // the most either ball may move after one step, m/s
    float slowest;  // the least
  } cases[] = {{true, 0.2f, 0.0f}, {false, 1e9f, 1.5f}};
  float z = 0.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.split ? "split impulses" : "pushed apart");
    world.SetSplitImpulse(c.split);
    EXPECT_EQ(world.splitImpulse(), c.split);
    SceneObject* a = Ball("A", Vec3(0.0f, 0.0f, z), 0.5f);
    SceneObject* b = Ball("B", Vec3(0.6f, 0.0f, z), 0.5f);
    z += 10.0f;
    world.Step();
    const float gap = b->transform().position().x - a->transform().position().x;
    EXPECT_GT(gap, 0.6f + 0.05f) << "the overlap shrinks either way";
    for (SceneObject* o : {a, b}) {
      const float speed = glm::length(Rb(o)->velocity());
      EXPECT_LE(speed, c.fastest) << o->name();
      EXPECT_GE(speed, c.slowest) << o->name();
    }
    EXPECT_LE(Rb(a)->velocity().x, 0.0f) << "apart, not together";
    // The world is kept for the next case, so this pair is taken out of play; together with the
    // shift in z it cannot touch the next one.
    a->SetActive(false);
    b->SetActive(false);
  }
}

// A plane holds bodies up at its height however far from its object they fall; like a mesh,
// it is static even under a rigidbody (which does not take it into its body).
TEST_F(RigidbodyTest, APlaneHoldsBodiesAnywhereAndIsNeverPartOfARigidbody) {
  SceneObject* floor = scene->CreateObject("Floor");
  // The collider's centre is an offset from its object: height -1 plus 1 puts the surface at 0.
  // Ignoring either would hold the balls at the wrong height.
  floor->transform().SetPosition(Vec3(0.0f, -1.0f, 0.0f));
  floor->AddBehaviour<PlaneCollider>()->SetCenter(Vec3(0.0f, 1.0f, 0.0f));  // the plane y = 0
  SceneObject* carried = scene->CreateObject("Carrier");
  carried->AddBehaviour<Rigidbody>();
  auto* underBody = carried->AddChild("Plane")->AddBehaviour<PlaneCollider>();
  std::vector<SceneObject*> balls;
  // A floor of finite size could let the ball at x = -900 fall past its edge. At rest each centre
  // is one radius, 0.5 m, above the surface.
  for (const float x : {0.0f, 40.0f, -900.0f}) balls.push_back(Ball("Ball", Vec3(x, 2.0f, 3.0f), 0.5f));
  loop.RunFrames(120);
  EXPECT_EQ(underBody->attachedRigidbody(), nullptr);
  for (SceneObject* b : balls) {
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.03f) << b->transform().position().x;
    EXPECT_NEAR(Rb(b)->velocity().y, 0.0f, 0.05f);
  }
}

struct StepCase {
  float frameTime;
  int frames;
  int expectedSteps;
};

TEST_F(RigidbodyTest, FixedStepsFollowTheAccumulatedTime) {
  const std::vector<StepCase> cases = {
      {1.0f / 60.0f, 10, 10},  // one step per frame
      {1.0f / 30.0f, 10, 20},  // two per frame
      {1.0f / 120.0f, 10, 5},  // one every other frame
      {1.0f, 2, 6},            // a stalled frame runs at most three steps, the rest is dropped
      {0.0f, 5, 0},
      {-1.0f, 5, 0},
  };
  for (const StepCase& c : cases) {
    // The counter runs on through the cases, so each is measured by difference. The accumulator
    // carries over too: ten frames of 1/120 s give 5 steps because the half step left by one frame
    // is added to the next. The zero-time case after the stalled frames would run steps if their
    // dropped time had been kept.
    const std::int64_t before = world.stats().steps;
    for (int i = 0; i < c.frames; ++i) world.Simulate(c.frameTime);
    EXPECT_EQ(world.stats().steps - before, c.expectedSteps) << "frame time " << c.frameTime;
  }
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushes) {
  Ground();
  SceneObject* ball = Ball("Ball", Vec3(2, 0.5f, 0), 0.5f);
  SceneObject* pusher = scene->CreateObject("Pusher");
  // The box's right face starts at x = 0.5 and the ball's left side at 1.5, so they meet about
  // halfway through the second; the face ends at 2.5. The box hangs clear of the ground, so only
  // the simulation could change its height.
  pusher->transform().SetPosition(Vec3(0, 0.6f, 0));
  pusher->AddBehaviour<Rigidbody>()->SetKinematic(true);
  pusher->AddBehaviour<BoxCollider>()->SetSize(Vec3(1, 1, 1));
  for (int i = 0; i < 60; ++i) {
    pusher->transform().Translate(Vec3(2.0f / 60.0f, 0, 0));
    loop.Frame(1.0f / 60.0f);
  }
  EXPECT_NEAR(pusher->transform().position().y, 0.6f, 1e-6f);  // gravity does not act on it
  EXPECT_NEAR(pusher->transform().position().x, 2.0f, 1e-4f);
  EXPECT_GT(ball->transform().position().x, 2.4f);  // pushed ahead of the box
}

TEST_F(RigidbodyTest, RotationLocksHoldAgainstSpin) {
  SceneObject* free = Ball("Free", Vec3(0, 5, 0), 0.5f);
  SceneObject* locked = Ball("Locked", Vec3(5, 5, 0), 0.5f);
  for (SceneObject* o : {free, locked}) {
    Rb(o)->SetUseGravity(false);
    Rb(o)->SetAngularVelocity(Vec3(0, 3, 0));
  }
  // The lock comes after the spin was set, so it has to stop a rotation already under way, not
  // just refuse a later one.
  Rb(locked)->SetFreezeRotation(false, true, false);
  loop.RunFrames(30);
  EXPECT_NEAR(Rb(locked)->angularVelocity().y, 0.0f, 1e-6f);
  // A quaternion and its negative are the same rotation, hence the absolute value: 1 means
  // unturned. At 3 rad/s the free ball turns 1.5 rad in 0.5 s, where the dot product is cos(0.75),
  // about 0.73; even at 2 rad/s it would be cos(0.5), about 0.88, still below the 0.9 limit.
  EXPECT_NEAR(std::fabs(glm::dot(locked->transform().rotation(), QuatIdentity())), 1.0f, 1e-6f);
  EXPECT_GT(std::fabs(Rb(free)->angularVelocity().y), 2.0f);
  EXPECT_LT(std::fabs(glm::dot(free->transform().rotation(), QuatIdentity())), 0.9f);
}

TEST_F(RigidbodyTest, CompoundOfChildCollidersRestsAsOneBody) {
  Ground();
  // A 3-wide bar made of two boxes on children, centre of mass between them.
  SceneObject* root = scene->CreateObject("Bar");
  root->transform().SetPosition(Vec3(0, 2, 0));
  Rigidbody* rb = root->AddBehaviour<Rigidbody>();
  rb->SetFreezeRotation(true, true, true);
  for (float x : {-1.0f, 1.0f}) {
    SceneObject* part = root->AddChild("Part");
    part->transform().SetLocalPosition(Vec3(x, 0, 0));
    part->AddBehaviour<BoxCollider>()->SetSize(Vec3(1, 0.5f, 1));
  }
  loop.RunFrames(180);
  EXPECT_NEAR(root->transform().position().y, 0.25f, 0.02f);
  EXPECT_NEAR(root->transform().position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(root->GetBehaviourInChildren<BoxCollider>()->bounds().min().y, 0.0f, 0.02f);
  EXPECT_EQ(root->children()[0]->GetBehaviour<BoxCollider>()->attachedRigidbody(), rb);
}

TEST_F(RigidbodyTest, TeleportedBodyStartsFromItsNewPlace) {
  Ground();
  SceneObject* ball = Ball("Ball", Vec3(0, 0.5f, 0), 0.5f);
  // Sleep is the precondition: 200 frames let the resting ball fall asleep, so the write to the
  // transform has to wake it as well as move it. One step later it has dropped g * dt², about 2.7
  // mm, enough for the strict comparison with 3.
  loop.RunFrames(200);
  ASSERT_TRUE(Rb(ball)->IsSleeping());
  ball->transform().SetPosition(Vec3(5, 3, 0));
  loop.RunFrames(1);
  EXPECT_FALSE(Rb(ball)->IsSleeping());
  EXPECT_NEAR(ball->transform().position().x, 5.0f, 1e-4f);
  EXPECT_LT(ball->transform().position().y, 3.0f);
}

TEST_F(RigidbodyTest, RemovingTheSupportWakesSleepingBodies) {
  SceneObject* ground = Ground();
  SceneObject* ball = Ball("Ball", Vec3(0, 0.5f, 0), 0.5f);
  loop.RunFrames(200);
  ASSERT_TRUE(Rb(ball)->IsSleeping());
  // Nothing touches the sleeping ball itself, so taking the ground away has to wake it. Falling
  // freely for 0.5 s then takes it from 0.5 to about -0.77.
  ground->SetActive(false);
  loop.RunFrames(30);
  EXPECT_LT(ball->transform().position().y, -0.5f);
}

TEST_F(RigidbodyTest, BodyPlacedAsleepRestsUntilSomethingHitsIt) {
  Ground();
  SceneObject* resting = scene->CreateObject("Resting");
  resting->transform().SetPosition(Vec3(0, 0.5f, 0));
  auto* body = resting->AddBehaviour<Rigidbody>();
  body->SetStartAsleep(true);
  resting->AddBehaviour<BoxCollider>();
  auto* log = resting->AddBehaviour<ContactLog>();
  loop.RunFrames(60);
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(resting->transform().position(), Vec3(0, 0.5f, 0));
  // A falling ball lands on it: the contact wakes it, and the ball is reported (and the ground,
  // which the sleeping body never touched in a step before).
  Ball("Ball", Vec3(0.3f, 3.0f, 0), 0.3f);
  bool woke = false;
  for (int i = 0; i < 90 && !woke; ++i) {
    loop.Frame(1.0f / 60.0f);
    woke = !body->IsSleeping();
  }
  EXPECT_TRUE(woke);
  loop.RunFrames(5);
  EXPECT_EQ(log->Count("hit:Ball"), 1);
  EXPECT_EQ(log->Count("hit:Ground"), 1);
  // Rebuilt while in the world (a second collider joins), it does not fall asleep again at once.
  resting->AddChild("Extra")->AddBehaviour<SphereCollider>()->SetRadius(0.2f);
  loop.Frame(1.0f / 60.0f);
  EXPECT_FALSE(body->IsSleeping());
}

TEST_F(RigidbodyTest, BodyPlacedAsleepWithAVelocityEntersAwake) {
  SceneObject* thrown = scene->CreateObject("Thrown");
  auto* body = thrown->AddBehaviour<Rigidbody>();
  body->SetStartAsleep(true);
  body->SetUseGravity(false);
  body->SetVelocity(Vec3(1, 0, 0));  // set before it enters the world: kept for it
  thrown->AddBehaviour<SphereCollider>();
  loop.RunFrames(30);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_NEAR(thrown->transform().position().x, 0.5f, 1e-3f);
}

TEST_F(RigidbodyTest, DisabledRigidbodyLeavesItsColliderStaticAndKeepsItsVelocity) {
  SceneObject* ball = Ball("Ball", Vec3(0, 5, 0), 0.5f);
  Rigidbody* rb = Rb(ball);
  rb->SetUseGravity(false);
  rb->SetVelocity(Vec3(1, 0, 0));
  loop.RunFrames(30);
  // Disabling takes the body out but leaves the collider in the world as static, with no attached
  // rigidbody. Had the dropped ball found nothing there, it would have fallen about 11 m in the
  // 1.5 s.
  rb->SetEnabled(false);
  const Vec3 parked = ball->transform().position();
  SceneObject* dropped = Ball("Dropped", parked + Vec3(0, 2, 0), 0.25f);
  loop.RunFrames(90);
  EXPECT_EQ(ball->transform().position(), parked);
  EXPECT_GT(dropped->transform().position().y, parked.y);  // it landed on the static ball
  EXPECT_EQ(ball->GetBehaviour<SphereCollider>()->attachedRigidbody(), nullptr);
  rb->SetEnabled(true);
  loop.RunFrames(30);
  EXPECT_NEAR(ball->transform().position().x, parked.x + 0.5f, 1e-3f);
}

TEST_F(RigidbodyTest, RejectsAMassThatIsNotPositive) {
  std::vector<std::string> errors;
  log::SetSink([&](log::Level l, std::string_view m) {
    if (l == log::Level::Error) errors.emplace_back(m);
  });
  Rigidbody* rb = Rb(Ball("Ball", Vec3(0), 0.5f));
  rb->SetMass(0.0f);
  // NaN fails every ordering comparison, so a check written as mass <= 0 would let it through.
  // Both bad values must log an error and leave the mass at 1.
  rb->SetMass(std::nanf(""));
  log::ResetSink();
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(rb->mass(), 1.0f);
}

TEST_F(RigidbodyTest, TheSolverKeepsAtLeastOnePass) {
  std::vector<std::string> errors;
  log::SetSink([&](log::Level l, std::string_view m) {
    if (l == log::Level::Error) errors.emplace_back(m);
  });
  const int first = world.solverIterations();
  world.SetSolverIterations(0);
  world.SetSolverIterations(-3);
  log::ResetSink();
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(world.solverIterations(), first);
  world.SetSolverIterations(4);
  EXPECT_EQ(world.solverIterations(), 4);
}

// Balls rolling into one another on the ground meet at the same steps whether new pairs are
// searched as each body moves or once per step over all of them.
TEST_F(RigidbodyTest, ContactsBeginAtTheSameStepsWithEitherPairSearch) {
  std::vector<std::vector<std::string>> runs;
  for (const bool deferred : {false, true}) {
    world.SetDeferredPairSearch(deferred);
    EXPECT_EQ(world.deferredPairSearch(), deferred);
    Scene* own = loop.scenes().CreateScene(deferred ? "Deferred" : "AsTheyMove");
    std::vector<std::string> log;
    struct Recorder : Behaviour<Recorder> {
      std::vector<std::string>* log = nullptr;
      FrameLoop* loop = nullptr;
      void OnCollisionEnter(const Collision& c) override {
        log->push_back(sceneObject()->name() + "-" + c.sceneObject->name() + "@" + std::to_string(loop->runtime().time().frameCount));
      }
    };
    SceneObject* ground = own->CreateObject("Ground");
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddBehaviour<BoxCollider>()->SetSize(Vec3(40, 1, 40));
    for (int i = 0; i < 4; ++i) {
      SceneObject* b = own->CreateObject("Ball" + std::to_string(i));
      // The balls start at x = -3, -1, 1 and 3 and head right and left in turn, so 0 meets 1 and 2
      // meets 3. Rising start heights make them land at different steps.
      b->transform().SetPosition(Vec3(-3.0f + 2.0f * float(i), 0.5f + 0.3f * float(i), 0.0f));
      b->AddBehaviour<Rigidbody>()->SetVelocity(Vec3(i % 2 ? -2.0f : 2.0f, 0.0f, 0.0f));
      b->AddBehaviour<SphereCollider>()->SetRadius(0.5f);
      auto* r = b->AddBehaviour<Recorder>();
      r->log = &log;
      r->loop = &loop;
    }
    const std::int64_t start = loop.runtime().time().frameCount;
    loop.RunFrames(90);
    // Frame numbers go on from one run to the next, so each is made relative to its run's start:
    // with start 130, Ball0-Ground@132 becomes Ball0-Ground@2.
    for (std::string& e : log) {
      const auto at = e.rfind('@');
      e = e.substr(0, at + 1) + std::to_string(std::stoll(e.substr(at + 1)) - start);
    }
    runs.push_back(log);
    // The scene goes before the next run, whose balls start in the same places; the extra frame
    // runs while the log the recorders point to still exists.
    loop.scenes().UnloadScene(own);
    loop.Frame(1.0f / 60.0f);
  }
  // Two empty logs would be equal too, so a minimum is asked for. Four landings and two meetings,
  // each noted by both balls, come to 8.
  EXPECT_GE(runs[0].size(), 6u) << "each ball lands and meets a neighbour";
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(RigidbodyTest, IgnoredLayersPassThroughEachOther) {
  SceneObject* ground = Ground();
  ground->layer = 9;
  SceneObject* ghost = Ball("Ghost", Vec3(0, 1, 0), 0.5f);
  ghost->layer = 8;
  SceneObject* solid = Ball("Solid", Vec3(3, 1, 0), 0.5f);
  world.IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(world.GetIgnoreLayerCollision(9, 8));
  loop.RunFrames(60);
  EXPECT_LT(ghost->transform().position().y, -2.0f);
  EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.02f);
}

TEST(PhysicsWorldLifetime, TakesInWhatIsInPlayAndLetsGoWhenDestroyed) {
  FrameLoop loop;
  Scene* scene = loop.scenes().CreateScene("S");
  SceneObject* ground = scene->CreateObject("Ground");
  ground->transform().SetPosition(Vec3(0, -0.5f, 0));
  ground->AddBehaviour<BoxCollider>()->SetSize(Vec3(10, 1, 10));
  SceneObject* ball = scene->CreateObject("Ball");
  ball->transform().SetPosition(Vec3(0, 2, 0));
  ball->AddBehaviour<Rigidbody>();
  auto* sphere = ball->AddBehaviour<SphereCollider>();
  // No collider is taken in while there is no world; the one made below has to find the objects
  // already in play.
  EXPECT_FALSE(sphere->inWorld());

  auto world = std::make_unique<PhysicsWorld>(loop.runtime());
  world->AttachTo(loop);
  EXPECT_EQ(loop.runtime().GetService<PhysicsWorld>(), world.get());
  loop.RunFrames(120);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
  EXPECT_TRUE(sphere->inWorld());

  world.reset();  // the hook goes quiet, the behaviours are let go
  EXPECT_EQ(loop.runtime().GetService<PhysicsWorld>(), nullptr);
  EXPECT_FALSE(sphere->inWorld());
  // The loop outlives the world, so moving, running frames, disabling and destroying are all tried
  // after its end: none may reach for the world that is gone.
  ball->transform().SetPosition(Vec3(0, 5, 0));
  loop.RunFrames(10);
  sphere->SetEnabled(false);
  SceneObject::Destroy(ball);
  loop.RunFrames(1);
  EXPECT_EQ(scene->roots().size(), 1u);
}

}  // namespace
