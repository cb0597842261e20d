// Ray casts and segment tests: nearest hit, layer masks, distance limits, triggers, compound
// children, and a ray from the camera through a screen point.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/screen.hpp"
#include "engine/render/camera.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using namespace sinkhole::test::physics;

namespace {

// Casts rays and segments into a small fixed layout and checks which collider is reported, where,
// and at what distance. SetUp lines up a box, a ball and a trigger zone along x above a ground
// slab, each with its centre at y = 1, and the tests derive their expected points from those
// positions. The QueriesTest cases run no frame, so each query must find colliders created or
// moved since any step. The last test leaves this fixture and builds two separate runs of its own.
class QueriesTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    Ground();                                                  // layer 0, top at y = 0
    box = StaticBox("Box", Vec3(0, 1, 0), Vec3(1, 1, 1));      // top at y = 1.5
    // Box and ball get layers of their own so that a mask can single out or drop one of them;
    // ground and zone keep the default layer.
    box->layer = 3;
    // The last argument leaves out the Rigidbody, so this is a collider without a body.
    ball = Ball("Ball", Vec3(3, 1, 0), 0.5f, false);
    ball->layer = 4;
    zone = StaticBox("Zone", Vec3(-3, 1, 0), Vec3(1, 1, 1), true);
  }
  SceneObject* box = nullptr;
  SceneObject* ball = nullptr;
  SceneObject* zone = nullptr;
};

// The expected point and normal are read only when an object is expected. The distance has no
// field because it follows from origin and expectedPoint: 5 - 1.5 = 3.5 for the ray down onto the
// box, which is why a limit of 3 misses it.
struct RayCase {
  const char* name;
  Vec3 origin, direction;
  float maxDistance;
  LayerMask mask;
  TriggerQuery triggers;
  const char* expectedObject;  // null: no hit
  Vec3 expectedPoint, expectedNormal;
};

TEST_F(QueriesTest, RaycastFindsTheNearestColliderOfTheMask) {
  const float inf = PhysicsWorld::kInfinity;
  const std::vector<RayCase> cases = {
      {"down onto the box", {0, 5, 0}, {0, -1, 0}, inf, kAllLayers, TriggerQuery::UseGlobal, "Box", {0, 1.5f, 0}, {0, 1, 0}},
      {"unnormalised direction", {0, 5, 0}, {0, -7, 0}, inf, kAllLayers, TriggerQuery::UseGlobal, "Box", {0, 1.5f, 0}, {0, 1, 0}},
      {"box's layer masked out", {0, 5, 0}, {0, -1, 0}, inf, ~LayerBit(3), TriggerQuery::UseGlobal, "Ground", {0, 0, 0}, {0, 1, 0}},
      {"too short", {0, 5, 0}, {0, -1, 0}, 3.0f, kAllLayers, TriggerQuery::UseGlobal, nullptr, {}, {}},
      {"sideways onto the ball", {10, 1, 0}, {-1, 0, 0}, inf, kAllLayers, TriggerQuery::UseGlobal, "Ball", {3.5f, 1, 0}, {1, 0, 0}},
      {"trigger hit by default", {-3, 5, 0}, {0, -1, 0}, inf, kAllLayers, TriggerQuery::UseGlobal, "Zone", {-3, 1.5f, 0}, {0, 1, 0}},
      {"trigger ignored", {-3, 5, 0}, {0, -1, 0}, inf, kAllLayers, TriggerQuery::Ignore, "Ground", {-3, 0, 0}, {0, 1, 0}},
      {"pointing away", {0, 5, 0}, {0, 1, 0}, inf, kAllLayers, TriggerQuery::UseGlobal, nullptr, {}, {}},
      {"no direction", {0, 5, 0}, {0, 0, 0}, inf, kAllLayers, TriggerQuery::UseGlobal, nullptr, {}, {}},
      {"empty mask", {0, 5, 0}, {0, -1, 0}, inf, 0u, TriggerQuery::UseGlobal, nullptr, {}, {}},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RaycastHit> hit = world.Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
    if (!c.expectedObject) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->sceneObject()->name(), c.expectedObject);
    EXPECT_NEAR(glm::distance(hit->point, c.expectedPoint), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(hit->normal, c.expectedNormal), 0.0f, 1e-3f);
    // Distance is in world units even when the direction is not of unit length: the (0, -7, 0)
    // case must still give 3.5, not 0.5.
    EXPECT_NEAR(hit->distance, glm::distance(c.origin, c.expectedPoint), 1e-3f);
    EXPECT_EQ(hit->collider->sceneObject(), hit->sceneObject());
  }
}

TEST_F(QueriesTest, LinecastIgnoresLayersOutsideItsMask) {
  // Along this segment the zone begins at x = -3.5, the box at -0.5 and the ball at 2.5, so with
  // triggers ignored the box is nearest.
  const Vec3 from(-6, 1, 0), to(6, 1, 0);  // through the zone, the box and the ball
  auto all = world.Linecast(from, to, kAllLayers, TriggerQuery::Ignore);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->sceneObject(), box);
  auto ballOnly = world.Linecast(from, to, LayerBit(4));
  ASSERT_TRUE(ballOnly);
  EXPECT_EQ(ballOnly->sceneObject(), ball);
  EXPECT_NEAR(ballOnly->point.x, 2.5f, 1e-3f);
  // Nothing in the scene is on layers 1, 2 or 5.
  EXPECT_FALSE(world.Linecast(from, to, LayersMask({1, 2, 5})));
  EXPECT_FALSE(world.Linecast(from, Vec3(-4, 1, 0)));  // stops short of everything
  // A segment of no length is a miss, not an error.
  EXPECT_FALSE(world.Linecast(from, from));
}

TEST_F(QueriesTest, CastsSeeCollidersWhereTheirTransformIsNow) {
  // No frame runs between the move and the casts, so the query itself has to pick up the new
  // transform; the same goes for the disabled collider below.
  box->transform().SetPosition(Vec3(0, 1, 8));
  EXPECT_EQ(world.Raycast(Vec3(0, 5, 8), Vec3(0, -1, 0))->sceneObject(), box);
  EXPECT_EQ(world.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0))->sceneObject()->name(), "Ground");
  box->GetBehaviour<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(world.Raycast(Vec3(0, 5, 8), Vec3(0, -1, 0))->sceneObject()->name(), "Ground");
}

TEST_F(QueriesTest, CompoundChildIsTheColliderHit) {
  SceneObject* cart = scene->CreateObject("Cart");
  cart->transform().SetPosition(Vec3(0, 4, -5));
  Rigidbody* rb = cart->AddBehaviour<Rigidbody>();
  rb->SetUseGravity(false);
  cart->AddBehaviour<BoxCollider>()->SetSize(Vec3(1, 0.2f, 1));
  SceneObject* mast = cart->AddChild("Mast");
  mast->layer = 5;
  // This puts the mast at world (2, 4, -5). The cart's own box ends at x = 0.5, so the ray at x =
  // 2 can meet only the child.
  mast->transform().SetLocalPosition(Vec3(2, 0, 0));
  auto* mastBox = mast->AddBehaviour<BoxCollider>();
  auto hit = world.Raycast(Vec3(2, 10, -5), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, mastBox);
  // The hit names the child's collider but the parent's body, as the mast has no Rigidbody itself.
  EXPECT_EQ(hit->rigidbody(), rb);
  EXPECT_NEAR(hit->point.y, 4.5f, 1e-3f);
  // The mask is tested against the child's own layer, 5, not that of the cart that carries the
  // body; the ray then goes on to the ground.
  auto masked = world.Raycast(Vec3(2, 10, -5), Vec3(0, -1, 0), PhysicsWorld::kInfinity, ~LayerBit(5));
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->sceneObject()->name(), "Ground");
}

TEST_F(QueriesTest, RayThroughAScreenPointHitsTheColliderDrawnThere) {
  loop.runtime().screen().SetSize(1080, 1920);
  SceneObject* eye = scene->CreateObject("Camera");
  eye->transform().SetPosition(Vec3(0, 12, -9));
  eye->transform().LookAt(Vec3(0, 0, 0));
  Camera* camera = eye->AddBehaviour<Camera>();
  struct Target {
    SceneObject* object;
    Vec3 point;
  };
  // Each point lies on a surface the camera can see, since the ray stops at the first collider:
  // the box's top, the ball's top and bare ground. A null object stands for the ground.
  for (const Target& t : {Target{box, {0.2f, 1.5f, -0.1f}}, Target{ball, {3, 1.5f, 0}},
                          Target{nullptr, {6, 0, 6}}}) {
    const Vec3 screen = camera->WorldToScreenPoint(t.point);
    ASSERT_GT(screen.z, 0.0f);
    const std::optional<RaycastHit> hit = world.Raycast(camera->ScreenPointToRay(screen));
    ASSERT_TRUE(hit);
    if (t.object) EXPECT_EQ(hit->sceneObject(), t.object);
    else EXPECT_EQ(hit->sceneObject()->name(), "Ground");
    // Looser than the 1e-3 of the plain casts, because the point has been through the projection
    // to the screen and back.
    EXPECT_NEAR(glm::distance(hit->point, t.point), 0.0f, 0.02f);
  }
}

// A collider joins the world of its own run, not the world of whichever runtime was made last.
TEST(TwoRunsPhysics, AColliderJoinsTheWorldOfItsOwnRun) {
  FrameLoop first;
  PhysicsWorld worldA(first.runtime());
  worldA.AttachTo(first);
  FrameLoop second;  // current from here on
  PhysicsWorld worldB(second.runtime());
  worldB.AttachTo(second);
  // Created only once both worlds exist and the second runtime is current, so a collider that
  // looked up the current runtime would land in worldB. Its scene belongs to the first loop, and
  // that must decide.
  first.scenes().CreateScene("A")->CreateObject("Box")->AddBehaviour<BoxCollider>()->SetSize(Vec3(2, 2, 2));
  first.Frame(1.0f / 60.0f);
  second.Frame(1.0f / 60.0f);
  EXPECT_TRUE(worldA.Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0)));
  // worldB has no ground or other collider, so a hit here could only be the first run's box.
  EXPECT_FALSE(worldB.Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0)));
}

}  // namespace
