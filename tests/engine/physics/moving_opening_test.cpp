// The ground's opening: a mesh collider rebuilt from "rectangle minus a hole" every frame while
// the hole sweeps across a field of resting figures. What the opening passes over falls
// through to a receiver below; what it never reaches stays exactly where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/opening_ground.hpp"

using namespace engine;
using namespace sinkhole::test::physics;

namespace {

// Counts what enters it and takes it out of play, as the figures' receiver does.
struct Receiver : Behaviour<Receiver> {
  std::map<SceneObject*, int> received;
  void OnTriggerEnter(Collider& other) override {
    ++received[other.sceneObject()];
    other.sceneObject()->SetActive(false);
  }
};

// The game's ground with its opening, in the physics fixture's scene.
class MovingOpeningTest : public PhysicsFixture, protected sinkhole::test::OpeningGround {
 protected:
  MovingOpeningTest() : OpeningGround(*scene) {}

  // The rebuild; a hole that leaves no mesh fails the test.
  void CutHole(Vec2 centre, float radius) {
    OpeningGround::CutHole(centre, radius);
    ASSERT_TRUE(generated);
  }
};

TEST_F(MovingOpeningTest, GroundMeshLinesUpWithTheFlatShape) {
  // As one piece, and in 4 m cells (6 x 5 cells of the 24 x 18 ground, one shape each).
  for (float cell : {0.0f, 4.0f}) {
    SCOPED_TRACE(cell);
    ground2D->SetCellSize(cell);
    groundMesh->SetCellSize(cell);
    CutHole(Vec2(3.0f, -2.0f), 1.5f);
    loop.Frame(1.0f / 60.0f);
    auto down = [&](float x, float z) { return world.Raycast(Vec3(x, 5, z), Vec3(0, -1, 0)); };
    auto solid = down(0.0f, 0.0f);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->collider, groundMesh);
    EXPECT_NEAR(solid->point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(solid->normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(down(3.0f, -2.0f));  // the hole's centre
    EXPECT_FALSE(down(3.0f + 1.3f, -2.0f));
    EXPECT_TRUE(down(3.0f + 1.7f, -2.0f));
    EXPECT_TRUE(down(11.9f, 8.9f));   // the outline's corner, in world units
    EXPECT_FALSE(down(12.1f, 0.0f));
    EXPECT_EQ(world.stats().shapes, cell > 0.0f ? 6 * 5 : 1);
    const Bounds b = groundMesh->bounds();
    EXPECT_NEAR(b.extents.x, 12.0f, 0.1f);
    EXPECT_NEAR(b.extents.z, 9.0f, 0.1f);
  }
}

TEST_F(MovingOpeningTest, FiguresHearOfTheGroundOnceWhileItIsRebuiltUnderThem) {
  CutHole(Vec2(-40.0f, 0.0f), 1.5f);
  std::vector<ContactLog*> logs;
  for (int i = 0; i < 4; ++i) {
    SceneObject* f = Ball("Figure", Vec3(-3.0f + 2.0f * float(i), 0.3f + 0.5f * float(i), 0.0f), 0.3f);
    logs.push_back(f->AddBehaviour<ContactLog>());
  }
  // Landing, settling and sleeping while the ground is swapped every frame, the hole far away.
  for (int frame = 0; frame < 300; ++frame) {
    CutHole(Vec2(-40.0f, float(frame % 7)), 1.5f);
    loop.Frame(1.0f / 60.0f);
  }
  for (ContactLog* log : logs) EXPECT_EQ(log->events, std::vector<std::string>{"hit:GroundMesh"});
}

TEST_F(MovingOpeningTest, GroundInCellsKeepsTheContactsOfCellsTheHoleDoesNotTouch) {
  // Balls landed at the far end and still awake; the hole moves at the other end. As one piece
  // the ground's swap drops every contact; in cells only the touched cells' contacts go.
  for (float cell : {0.0f, 4.0f}) {
    SCOPED_TRACE(cell);
    ground2D->SetCellSize(cell);
    groundMesh->SetCellSize(cell);
    CutHole(Vec2(-9.0f, -6.0f), 1.0f);
    std::vector<SceneObject*> balls;
    for (int i = 0; i < 4; ++i) balls.push_back(Ball("Ball", Vec3(6.0f + float(i), 0.6f, 5.0f), 0.3f));
    loop.RunFrames(30);
    const int resting = world.stats().manifolds;
    ASSERT_GE(resting, 4);  // one per ball and piece of ground under it
    CutHole(Vec2(-8.5f, -6.0f), 1.0f);
    world.SyncTransforms();  // the swap
    EXPECT_EQ(world.stats().manifolds, cell > 0.0f ? resting : 0);
    loop.RunFrames(1);
    EXPECT_EQ(world.stats().manifolds, resting) << "the contacts are made again at the next step";
    for (SceneObject* b : balls) {
      EXPECT_NEAR(b->transform().position().y, 0.3f, 0.01f);
      SceneObject::Destroy(b);
    }
    loop.RunFrames(1);
  }
}

// The figures either land and settle until Bullet puts them to sleep (they rest on contact
// points), or are placed on the ground asleep from the start (they have no contact points).
enum class Arrival { Settled, PlacedAsleep };

// ... on the ground as one region (cell size 0) or cut along cells of 4 m, as the game's is.
class SweepingHoleTest : public MovingOpeningTest, public ::testing::WithParamInterface<std::tuple<Arrival, float>> {
 protected:
  Arrival arrival() const { return std::get<0>(GetParam()); }
};

TEST_P(SweepingHoleTest, FiguresOverTheSweepingHoleFallAndTheRestStayPut) {
  SceneObject* below = StaticBox("Receiver", Vec3(0, -4, 0), Vec3(60, 2, 60), true);
  auto* receiver = below->AddBehaviour<Receiver>();

  // 300 standing capsules, pivot at the feet, upright like the figures.
  ground2D->SetCellSize(std::get<1>(GetParam()));
  groundMesh->SetCellSize(std::get<1>(GetParam()));
  CutHole(Vec2(-40.0f, 0.0f), 2.0f);  // off the ground: a whole rectangle to stand on
  std::vector<SceneObject*> figures;
  for (int row = 0; row < 15; ++row) {
    for (int col = 0; col < 20; ++col) {
      SceneObject* f = sinkhole::test::AddStandingFigure(*scene, Vec3(-9.5f + float(col), 0.0f, -7.0f + float(row)));
      Rb(f)->SetStartAsleep(arrival() == Arrival::PlacedAsleep);
      figures.push_back(f);
    }
  }
  auto allAsleep = [&] {
    return std::all_of(figures.begin(), figures.end(), [&](SceneObject* f) { return Rb(f)->IsSleeping(); });
  };
  if (arrival() == Arrival::PlacedAsleep) {
    loop.Frame(1.0f / 60.0f);
    ASSERT_TRUE(allAsleep()) << "placed figures start asleep";
  } else {
    ASSERT_TRUE(loop.RunUntil(allAsleep, 600));
  }
  std::vector<Vec3> rest;
  for (SceneObject* f : figures) rest.push_back(f->transform().position());

  // The hole crosses the field on a diagonal, one ground rebuild per frame.
  const float radius = 2.0f;
  const Vec2 from(-14.0f, -7.0f), to(14.0f, 7.0f);
  std::vector<Vec2> centres;
  const int shapesBefore = world.stats().shapes;
  int shapesMost = 0;
  for (int frame = 0; frame < 600; ++frame) {
    const Vec2 c = from + (to - from) * (float(frame) / 599.0f);
    centres.push_back(c);
    CutHole(c, radius);
    loop.Frame(1.0f / 60.0f);
    shapesMost = std::max(shapesMost, world.stats().shapes);
  }
  loop.RunFrames(90);  // the last ones finish falling

  int mustFall = 0, untouched = 0;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const Vec2 at(rest[i].x, rest[i].z);
    float nearest = 1e9f;
    for (const Vec2& c : centres) nearest = std::min(nearest, glm::distance(at, c));
    const int times = receiver->received.count(figures[i]) ? receiver->received[figures[i]] : 0;
    EXPECT_LE(times, 1) << "figure " << i << " was received more than once";
    if (nearest <= radius - 0.55f) {  // its centre passed well inside the opening
      ++mustFall;
      EXPECT_EQ(times, 1) << "figure " << i << " at " << at.x << ", " << at.y << " did not fall through";
    } else if (nearest > radius + 0.2f + 0.25f) {  // the opening never reached it
      ++untouched;
      EXPECT_EQ(times, 0);
      EXPECT_LE(glm::distance(figures[i]->transform().position(), rest[i]), 1e-3f)
          << "figure " << i << " at " << at.x << ", " << at.y << " moved";
    }
  }
  EXPECT_GT(mustFall, 40);
  EXPECT_GT(untouched, 150);
  // Each rebuild replaces the ground's one shape; the fallen figures' shapes are gone.
  EXPECT_LE(shapesMost, shapesBefore);
  EXPECT_EQ(world.stats().shapes, shapesBefore - static_cast<int>(receiver->received.size()));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, SweepingHoleTest,
                         ::testing::Combine(::testing::Values(Arrival::Settled, Arrival::PlacedAsleep),
                                            ::testing::Values(0.0f, 4.0f)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param) == Arrival::Settled ? "Settled" : "PlacedAsleep") +
                                  (std::get<1>(test.param) > 0.0f ? "_OnCells" : "");
                         });

}  // namespace
