// PolygonCollider2D: paths, errors for missing paths, and where the mesh of its shape lands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/geometry2d/polygon_collider_2d.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"

using namespace engine;

namespace {

class PolygonCollider2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetSink([this](log::Level l, std::string_view m) {
      if (l == log::Level::Error) errors.emplace_back(m);
    });
    scene = loop.scenes().CreateScene("S");
    object = scene->CreateObject("Ground2D");
    collider = object->AddBehaviour<PolygonCollider2D>();
  }
  void TearDown() override { log::ResetSink(); }

  FrameLoop loop;
  Scene* scene = nullptr;
  SceneObject* object = nullptr;
  PolygonCollider2D* collider = nullptr;
  std::vector<std::string> errors;
};

TEST_F(PolygonCollider2DTest, PathsAreSetByIndexWithinTheCount) {
  EXPECT_EQ(collider->pathCount(), 1);
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_FALSE(collider->SetPath(1, square));
  EXPECT_EQ(errors.size(), 1u);
  collider->SetPathCount(2);
  EXPECT_TRUE(collider->SetPath(1, square));
  EXPECT_EQ(collider->GetPath(1), square);
  EXPECT_TRUE(collider->GetPath(0).empty());
  EXPECT_TRUE(collider->GetPath(5).empty());
  EXPECT_EQ(errors.size(), 2u);
  collider->SetPathCount(1);
  EXPECT_EQ(collider->pathCount(), 1);
}

TEST_F(PolygonCollider2DTest, MeshTakesScaleAlwaysAndRotationAndPositionWhenAsked) {
  // A 0.1 x 0.05 outline under a transform of scale 200: 20 x 10 world units, at (30, 40),
  // turned 90 degrees about z.
  collider->SetPoints(std::vector<Vec2>{{0, 0}, {0.1f, 0}, {0.1f, 0.05f}, {0, 0.05f}});
  object->transform().SetLocalScale(Vec3(200.0f, 200.0f, 1.0f));
  object->transform().SetPosition(Vec3(30, 40, 0));
  object->transform().SetEulerAngles(Vec3(0, 0, 90));

  auto local = collider->CreateMesh(false, false);
  ASSERT_TRUE(local);
  EXPECT_NEAR(local->bounds().min().x, 0.0f, 1e-3f);
  EXPECT_NEAR(local->bounds().max().x, 20.0f, 1e-3f);
  EXPECT_NEAR(local->bounds().max().y, 10.0f, 1e-3f);

  auto placed = collider->CreateMesh(true, true);
  ASSERT_TRUE(placed);
  // (x, y) -> rotated by 90 degrees: (-y, x), then moved by (30, 40).
  EXPECT_NEAR(placed->bounds().min().x, 20.0f, 1e-3f);
  EXPECT_NEAR(placed->bounds().max().x, 30.0f, 1e-3f);
  EXPECT_NEAR(placed->bounds().min().y, 40.0f, 1e-3f);
  EXPECT_NEAR(placed->bounds().max().y, 60.0f, 1e-3f);
  EXPECT_EQ(placed->triangleCount(), 2);

  auto moved = collider->CreateMesh(true, false);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->bounds().min().x, 30.0f, 1e-3f);
  EXPECT_NEAR(moved->bounds().max().y, 50.0f, 1e-3f);
}

TEST_F(PolygonCollider2DTest, HoleInAGroundAuthoredAtOneTwoHundredth) {
  // The ground's arrangement: the outline and the hole in world units / 200, scale 200.
  object->transform().SetLocalScale(Vec3(200.0f));
  collider->SetPathCount(2);
  collider->SetPath(0, std::vector<Vec2>{{-0.05f, -0.05f}, {0.05f, -0.05f}, {0.05f, 0.05f}, {-0.05f, 0.05f}});
  std::vector<Vec2> hole;
  for (int i = 0; i < 4; ++i) {
    const float a = (float(i) * -360.0f) / 4.0f - 90.0f;
    hole.push_back((Vec2(2.0f, 3.0f) + 2.0f * Vec2(std::cos(a * 0.017453292f), std::sin(a * 0.017453292f))) / 200.0f);
  }
  collider->SetPath(1, hole);
  auto mesh = collider->CreateMesh(true, true);
  ASSERT_TRUE(mesh);
  double area = 0;
  for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
    const Vec3 a = mesh->vertices[mesh->triangles[t]], b = mesh->vertices[mesh->triangles[t + 1]],
               c = mesh->vertices[mesh->triangles[t + 2]];
    area += -0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
  }
  // 20 x 20 minus a diamond of diagonal 4.
  EXPECT_NEAR(area, 400.0 - 8.0, 400.0 * 1e-4);
}

TEST_F(PolygonCollider2DTest, ShapeThatCannotBeBuiltGivesNullAndAnError) {
  collider->SetPoints(std::vector<Vec2>{{0, 0}, {std::nanf(""), 0}, {1, 1}});
  EXPECT_EQ(collider->CreateMesh(true, true), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Ground2D"), std::string::npos);
  collider->SetPoints(std::vector<Vec2>{});
  auto empty = collider->CreateMesh(true, true);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->triangleCount(), 0);
}

TEST_F(PolygonCollider2DTest, MeshBuiltIntoAReusedMeshEqualsANewOne) {
  // One mesh rebuilt after every move, through shapes of more and fewer triangles, contours
  // and none: each build must equal a new mesh of the same shape, whatever the mesh held.
  object->transform().SetLocalScale(Vec3(200.0f));
  collider->SetPathCount(2);
  collider->SetPath(0, std::vector<Vec2>{{-0.05f, -0.05f}, {0.05f, -0.05f}, {0.05f, 0.05f}, {-0.05f, 0.05f}});
  struct Case {
    Vec2 centre;
    float radius;
  };
  const Case cases[] = {
      {{0, 0}, 2},      // inside: two contours
      {{10, 0}, 3},     // across the right edge: a notch, one contour
      {{10, 10}, 3},    // over a corner
      {{0, 0}, 30},     // covering everything: no triangles
      {{-4, 5}, 1},     // inside again, after the empty mesh
      {{40, 40}, 2},    // outside: the full outline
      {{0, 0}, 2},
  };
  Mesh reused;
  reused.colors.assign(3, Vec4(1.0f));  // left over from other use: a build clears it
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hole at " << c.centre.x << ", " << c.centre.y << " r " << c.radius);
    std::vector<Vec2> hole;
    for (int i = 0; i < 16; ++i) {
      const float a = (float(i) * -360.0f) / 16.0f - 90.0f;
      hole.push_back((c.centre + c.radius * Vec2(std::cos(a * 0.017453292f), std::sin(a * 0.017453292f))) / 200.0f);
    }
    collider->SetPath(1, hole);
    const std::uint64_t versionBefore = reused.version();
    ASSERT_TRUE(collider->CreateMesh(reused, true, true));
    auto fresh = collider->CreateMesh(true, true);
    ASSERT_TRUE(fresh);
    EXPECT_NE(reused.version(), versionBefore);  // renderers see the rebuild
    EXPECT_EQ(reused.vertices, fresh->vertices);
    EXPECT_EQ(reused.normals, fresh->normals);
    EXPECT_EQ(reused.uv, fresh->uv);
    EXPECT_EQ(reused.triangles, fresh->triangles);
    EXPECT_TRUE(reused.colors.empty());
    EXPECT_EQ(reused.bounds().center, fresh->bounds().center);
    EXPECT_EQ(reused.bounds().extents, fresh->bounds().extents);
    EXPECT_EQ(reused.name, fresh->name);
  }
  EXPECT_EQ(reused.name, "Ground2D mesh");
  EXPECT_TRUE(errors.empty());
}

TEST_F(PolygonCollider2DTest, ReusedMeshIsKeptWhenTheShapeCannotBeBuilt) {
  collider->SetPoints(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  Mesh mesh;
  ASSERT_TRUE(collider->CreateMesh(mesh, true, true));
  const std::vector<std::uint32_t> triangles = mesh.triangles;
  const std::uint64_t version = mesh.version();
  ASSERT_EQ(mesh.triangleCount(), 2);
  collider->SetPoints(std::vector<Vec2>{{0, 0}, {std::nanf(""), 0}, {1, 1}});
  EXPECT_FALSE(collider->CreateMesh(mesh, true, true));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Ground2D"), std::string::npos);
  EXPECT_EQ(mesh.triangles, triangles);
  EXPECT_EQ(mesh.version(), version);
}

}  // namespace
