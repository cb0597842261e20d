// TopdownCharacterMovementSystem on real physics: the segment fan, the bounded turn, walls that
// stop the move but not the turn, moving through walls, and inputs too small to count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/services_extra/top_down_character_movement_component.hpp"
#include "game/services_extra/topdown_character_movement_system.hpp"
#include "tests/support/stage_fixture.hpp"

namespace {

using engine::Vec3;
using Mallow::TopDownCharacterMovementComponent;

// Moves characters with the real movement system against real box colliders and checks position
// and facing separately, because a wall holds up one but not the other. Character() sets up the
// component and announces the entity, Wall() adds obstacles, and Tick() updates the master system
// by a fixed frame time. The position is read from the character object and the facing from its
// child, the graphic, which is the part that turns. Before a move, a fan of segments is cast about
// the input direction, and a hit on a masked layer cancels it.
constexpr int kWallLayer = 8;
constexpr float kFrame = 1.0f / 60.0f;

// The heading of a direction in the ground plane, degrees from +z toward +x.
float YawOf(const Vec3& v) { return std::atan2(v.x, v.z) * engine::kRad2Deg; }
float AngleBetween(const Vec3& a, const Vec3& b) {
  // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos gives
  // NaN; the clamp prevents it.
  return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

class TopdownMovementTest : public sinkhole::test::StageFixture {
 protected:
  TopdownMovementTest() {
    scene = loop.scenes().CreateScene("Stage");
    Build<Mallow::TopdownCharacterMovementSystem>();
  }

  // A character at the origin facing +z, walking along `input` at 3 units a second.
  TopDownCharacterMovementComponent* Character(const Vec3& input, int rays = 1, float angle = 10.0f) {
    character = scene->CreateObject("Character");
    graphic = character->AddChild("Graphic");
    auto* ec = character->AddBehaviour<Mallow::EntityComponent>();
    auto* c = ec->Add<TopDownCharacterMovementComponent>();
    c->graphicRoot = &graphic->transform();
    c->speed = 3.0f;
    c->movementInput = input;
    c->avoidLayerMask = engine::LayerBit(kWallLayer);
    c->castRayNumbers = rays;
    c->castAngle = angle;
    // Announced only after the fields are set: the fan's rotations are worked out from the ray
    // count and the angle during this event, and a test reads them without a tick.
    events().onSpawnedEntity(ec->ToEntity());
    return c;
  }
  void Wall(const Vec3& center, const Vec3& size, int layer = kWallLayer) {
    engine::SceneObject* wall = scene->CreateObject("Wall");
    wall->layer = layer;
    wall->transform().SetPosition(center);
    wall->AddBehaviour<engine::BoxCollider>()->SetSize(size);
  }
  void Tick(int frames = 1) {
    // Updates the systems directly with a constant step, so distances and angles can be computed
    // as frames times kFrame.
    for (int i = 0; i < frames; ++i) master->OnUpdate(kFrame);
  }
  Vec3 position() const { return character->transform().position(); }
  Vec3 facing() const { return graphic->transform().forward(); }

  // Members are initialised before the fixture's constructor body, so the physics world exists
  // before the scene and the system are made.
  engine::PhysicsWorld physics{loop.runtime()};
  engine::Scene* scene = nullptr;
  engine::SceneObject* character = nullptr;
  engine::SceneObject* graphic = nullptr;
};

TEST_F(TopdownMovementTest, TheFanIsSymmetricAboutTheHeading) {
  struct Case {
    int rays;
    float angle;
    std::vector<float> yaws;
  };
  // Ray i stands at (i - (n - 1) / 2) times the angle. Four rays at 20 degrees start at -1.5 * 20
  // = -30, and an even count has no ray straight ahead.
  const std::vector<Case> cases = {
      {1, 10.0f, {0.0f}}, {3, 10.0f, {-10.0f, 0.0f, 10.0f}}, {2, 10.0f, {-5.0f, 5.0f}}, {0, 10.0f, {}},
      {4, 20.0f, {-30.0f, -10.0f, 10.0f, 30.0f}}};
  for (const Case& c : cases) {
    TopDownCharacterMovementComponent* move = Character(Vec3(0, 0, 1), c.rays, c.angle);
    ASSERT_EQ(move->castRotations.size(), c.yaws.size()) << c.rays;
    for (std::size_t i = 0; i < c.yaws.size(); ++i)
      EXPECT_NEAR(YawOf(move->castRotations[i] * Vec3(0, 0, 1)), c.yaws[i], 1e-3f) << c.rays << " ray " << i;
  }
}

TEST_F(TopdownMovementTest, AnInputAtTheCutOffNeitherTurnsNorMoves) {
  Character(Vec3(0.0005f, 0, 0));
  // Ten frames and an exact comparison, so that even a tiny drift would show.
  Tick(10);
  EXPECT_EQ(position(), Vec3(0));
  EXPECT_NEAR(YawOf(facing()), 0.0f, 1e-4f);
}

TEST_F(TopdownMovementTest, TheTurnIsBoundedAndTheStepScalesWithTheInput) {
  Character(Vec3(0, 0, -2));  // a full reversal, at twice the speed
  Tick();
  EXPECT_NEAR(AngleBetween(facing(), Vec3(0, 0, 1)), 6.28f / 60.0f, 1e-4f) << "about 6 degrees a frame";
  // The step follows the input at once, while the facing has only begun to turn: 2 * 3 / 60 = 0.1
  // along -z.
  EXPECT_NEAR(position().z, -2.0f * 3.0f * kFrame, 1e-5f);
  // Thirty frames in all turn it by 3.14, about 0.0016 short of pi. The next frame covers the rest
  // and must stop there instead of turning past.
  Tick(29);
  EXPECT_NEAR(AngleBetween(facing(), Vec3(0, 0, 1)), 30.0f * 6.28f / 60.0f, 1e-3f);
  Tick(1);
  EXPECT_NEAR(AngleBetween(facing(), Vec3(0, 0, -1)), 0.0f, 1e-3f) << "reversed after about half a second";
}

TEST_F(TopdownMovementTest, AWallAheadStopsTheMoveButNotTheTurn) {
  Wall({1.0f, 0, 0}, {0.2f, 2, 4});  // its face at x = 0.9, within the step plus the extra range
  Character(Vec3(1, 0, 0));
  Tick(3);
  // The character still faces +z and the wall stands toward +x, so the block from the first frame
  // on shows that the segments follow the input, not the facing.
  EXPECT_EQ(position(), Vec3(0));
  EXPECT_NEAR(AngleBetween(facing(), Vec3(0, 0, 1)), 3.0f * 6.28f / 60.0f, 1e-4f);
}

TEST_F(TopdownMovementTest, AnyBlockedSegmentOfTheFanStopsTheMove) {
  // A post that only the +10 degree segment crosses (at z = 0.95 it lies at x = 0.1675).
  Wall({0.17f, 0, 0.95f}, {0.06f, 1, 0.06f});
  struct Case {
    int rays;
    bool moves;
  };
  for (const Case c : {Case{1, true}, Case{3, false}}) {
    // Each round adds a new character at the origin, and position() reads the newest. Earlier ones
    // have no collider and cannot block it.
    Character(Vec3(0, 0, 1), c.rays);
    Tick();
    EXPECT_EQ(position().z > 0.0f, c.moves) << c.rays << " segments";
  }
}

TEST_F(TopdownMovementTest, OnlyTheMaskedLayersBlock) {
  Wall({0, 0, 1.0f}, {4, 2, 0.2f}, /*layer=*/3);
  Character(Vec3(0, 0, 1));
  Tick();
  EXPECT_NEAR(position().z, 3.0f * kFrame, 1e-5f);
}

TEST_F(TopdownMovementTest, ThroughWallsTheCharacterPassesAndKeepsItsFacing) {
  Wall({1.0f, 0, 0}, {0.2f, 2, 4});
  TopDownCharacterMovementComponent* move = Character(Vec3(1, 0, 0));
  // Set after the spawn event and still obeyed, so this flag is read during the update, unlike the
  // fan's settings.
  move->moveThroughWall = true;
  Tick(30);
  // 30 frames of 0.05 reach 1.5, past the wall's far face at x = 1.1.
  EXPECT_NEAR(position().x, 1.5f, 1e-4f);
  EXPECT_NEAR(YawOf(facing()), 0.0f, 1e-4f);
}

TEST_F(TopdownMovementTest, WithoutSegmentsTheCharacterTurnsAndAlwaysMoves) {
  Wall({1.0f, 0, 0}, {0.2f, 2, 4});
  Character(Vec3(1, 0, 0), /*rays=*/0);
  Tick();
  EXPECT_NEAR(position().x, 3.0f * kFrame, 1e-5f);
  // One frame turns by up to 6.28 / 60 = 0.105, just over the 0.1 asked for.
  EXPECT_GT(AngleBetween(facing(), Vec3(0, 0, 1)), 0.1f);
}

}  // namespace
