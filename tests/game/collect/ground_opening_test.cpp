// The opening in the ground: the hole path in the flat model, the rebuilt collision mesh, and
// the layout that makes both meet the hole the player sees.
#include <limits>
#include <optional>
#include <string>

#include "engine/core/log.hpp"

#include "tests/game/collect/collect_stage.hpp"

namespace {

using namespace sinkhole::test::collect;

class GroundOpening : public CollectStage {
 protected:
  // What a ray straight down at world (x, z) hits first.
  std::optional<engine::RaycastHit> Down(float x, float z) {
    return services.physics.Raycast(Vec3(x, 5.0f, z), Vec3(0, -1, 0), 20.0f, engine::kAllLayers,
                           engine::TriggerQuery::Ignore);
  }
  bool Solid(float x, float z) {
    auto hit = Down(x, z);
    return hit && hit->collider == groundMesh;
  }
  HoleControlSystem& system() { return *System<HoleControlSystem>(); }
};

TEST_F(GroundOpening, TheUnitOutlineIsWrittenAtGameStartAndTheGroundKeepsItsMesh) {
  holeComponent->segmentCount = 4;
  Boot();
  const engine::Path2D& unit = hole2D->GetPath(0);
  const std::vector<Vec2> expected = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  ASSERT_EQ(unit.size(), expected.size());
  for (std::size_t i = 0; i < unit.size(); ++i) EXPECT_NEAR(glm::distance(unit[i], expected[i]), 0.0f, 1e-6f);
  EXPECT_EQ(ground2D->pathCount(), 1);
  EXPECT_FALSE(system().generateMesh);
  EXPECT_EQ(groundMesh->sharedMesh(), authoredGround.get());
  EXPECT_TRUE(Solid(0.0f, 0.0f));  // no opening yet under the hole
}

TEST_F(GroundOpening, ThePathIsTheHoleInTheFlatModelsUnits) {
  Boot();
  hole->transform().SetPosition(Vec3(5.0f, 0.0f, 10.0f));
  system().UpdateHoleShape();
  EXPECT_EQ(hole2D->transform().position(), Vec3(5.0f, 10.0f, 0.0f));
  ASSERT_EQ(ground2D->pathCount(), 2);
  const engine::Path2D& path = ground2D->GetPath(1);
  ASSERT_EQ(path.size(), 24u);
  EXPECT_NEAR(path[0].x, 0.025f, 1e-6f);
  EXPECT_NEAR(path[0].y, 0.045f, 1e-6f);
  EXPECT_EQ(path, system().pointPositions);
  EXPECT_EQ(ground2D->GetPath(0), collect::LayOutGround(kField).outline);  // the outline stays
  EXPECT_EQ(hole2D->GetPath(0).size(), 24u);  // the unit outline itself is not changed
}

TEST_F(GroundOpening, TheOpeningIsExactlyUnderTheHole) {
  BootAndStart();
  bus().onOneTouchBegin(Vec3(100, 100, 0));
  bus().onOneTouchMove(Vec3(110, 100, 0));
  for (int i = 0; i < 5; ++i) master->OnUpdate(0.1f);  // 3 units toward +x
  const Vec3 c = holePosition();
  ASSERT_NEAR(c.x, 3.0f, 1e-4f);
  ASSERT_TRUE(system().generateMesh);
  EXPECT_EQ(groundMesh->sharedMesh(), system().generateMesh.get());
  const float r = holeComponent->radius;
  const float inner = r * std::cos(engine::kPi / 24.0f);  // the 24-gon's edges lie this close
  for (int k = 0; k < 16; ++k) {
    const float a = static_cast<float>(k) * engine::kPi / 8.0f;
    const Vec2 dir(std::cos(a), std::sin(a));
    EXPECT_FALSE(Solid(c.x + 0.97f * inner * dir.x, c.z + 0.97f * inner * dir.y)) << k;
    EXPECT_TRUE(Solid(c.x + 1.03f * r * dir.x, c.z + 1.03f * r * dir.y)) << k;
  }
  EXPECT_FALSE(Solid(c.x, c.z));
  auto rim = Down(c.x + 1.2f * r, c.z);
  ASSERT_TRUE(rim);
  EXPECT_NEAR(rim->point.y, kField.height, 1e-4f);
  EXPECT_TRUE(Solid(0.0f, 0.0f));  // where the hole was, the ground is back
  EXPECT_TRUE(Solid(kField.minX + 0.05f, kField.minZ + 0.05f));
  EXPECT_FALSE(Solid(kField.maxX + 0.05f, 0.0f));
}

TEST_F(GroundOpening, ABoughtSizeWidensTheOpeningOnlyAtTheFirstMove) {
  BootAndStart();
  bus().onOneTouchBegin(Vec3(0, 0, 0));
  bus().onOneTouchMove(Vec3(10, 0, 0));
  master->OnUpdate(0.1f);
  bus().onOneTouchEnded(Vec3(10, 0, 0));
  const Vec3 c = holePosition();
  EXPECT_FALSE(Solid(c.x + 0.9f, c.z));
  EXPECT_TRUE(Solid(c.x + 1.3f, c.z));
  save().scaleLevel = 1;
  bus().onHoleScaleLevelUp();  // as a purchase announces it: the hole is larger at once...
  EXPECT_EQ(hole->transform().localScale(), Vec3(3.0f));
  EXPECT_TRUE(Solid(c.x + 1.3f, c.z));  // ...the opening is not
  bus().onOneTouchBegin(Vec3(0, 0, 0));
  bus().onOneTouchMove(Vec3(0, 10, 0));
  master->OnUpdate(0.001f);
  const Vec3 moved = holePosition();
  EXPECT_FALSE(Solid(moved.x + 1.3f, moved.z));
  EXPECT_TRUE(Solid(moved.x + 1.6f, moved.z));
}

TEST_F(GroundOpening, AShapeThatCannotBeBuiltKeepsTheLastGoodGround) {
  std::vector<std::string> errors;
  engine::log::SetSink([&](engine::log::Level level, std::string_view m) {
    if (level == engine::log::Level::Error) errors.emplace_back(m);
  });
  Boot();
  system().UpdateHoleShape();
  const engine::Mesh* good = system().generateMesh.get();
  ASSERT_TRUE(good);
  holeComponent->radius = std::numeric_limits<float>::quiet_NaN();
  system().UpdateHoleShape();
  engine::log::ResetSink();
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(system().generateMesh.get(), good);
  EXPECT_EQ(groundMesh->sharedMesh(), good);
  EXPECT_TRUE(Solid(5.0f, 5.0f));  // the field did not vanish under the figures
}

TEST_F(GroundOpening, LayoutPlacesBothCollidersInWorldUnits) {
  const collect::GroundRect rect{-3.0f, 5.0f, 2.0f, 6.0f, 1.5f};
  const collect::GroundLayout layout = collect::LayOutGround(rect);
  EXPECT_EQ(layout.ground2D.scale, Vec3(200.0f, 200.0f, 1.0f));
  EXPECT_EQ(layout.meshCollider.position, Vec3(0.0f, 1.5f, 0.0f));
  ASSERT_EQ(layout.outline.size(), 4u);
  EXPECT_EQ(layout.outline[2], Vec2(5.0f / 200.0f, 6.0f / 200.0f));
  EXPECT_THROW(collect::LayOutGround({1.0f, 1.0f, 0.0f, 2.0f, 0.0f}), std::invalid_argument);

  // A raised ground elsewhere, with a hole cut through the system at world (1, 4).
  authoredGround = collect::ApplyGroundLayout(layout, *ground2D, *groundMesh);
  Boot();
  hole->transform().SetPosition(Vec3(1.0f, 1.5f, 4.0f));
  system().UpdateHoleShape();
  loop.Frame(1.0f / 60.0f);
  auto top = Down(-2.5f, 2.5f);
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->point.y, 1.5f, 1e-4f);
  EXPECT_NEAR(top->normal.y, 1.0f, 1e-4f);
  EXPECT_FALSE(Solid(1.0f, 4.0f));
  EXPECT_FALSE(Solid(1.0f, 4.9f));
  EXPECT_TRUE(Solid(1.0f, 5.1f + 0.05f));
  EXPECT_FALSE(Solid(-3.1f, 4.0f));
}

}  // namespace
