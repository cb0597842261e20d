// Camera: world <-> screen conversions, rays through pixels, the main camera.
#include <gtest/gtest.h>

#include "engine/scene/frame_loop.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "engine/core/screen.hpp"
#include "tests/support/expect_near.hpp"

using sinkhole::test::VecNear;

using namespace engine;

namespace {

// Checks a camera's conversions between world and screen against geometry that can be worked out
// by hand, and the choice of the main camera. SetUp places a tagged camera at (0, 10, -8) looking
// at the origin, so the centre of the view is a known line. Screen points count in pixels from the
// lower left and carry the distance along the view axis in z. The conversions take the screen size
// as arguments or can be called without it.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = loop.scenes().CreateScene("S");
    SceneObject* o = scene->CreateObject("Main Camera");
    o->tag = "MainCamera";
    // A game-like view: above and behind the origin, looking down at it.
    o->transform().SetPosition(Vec3(0.0f, 10.0f, -8.0f));
    o->transform().LookAt(Vec3(0.0f));
    camera = o->AddBehaviour<Camera>();
  }
  FrameLoop loop;
  Scene* scene = nullptr;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, PointOnTheAxisLandsAtScreenCentreAtItsDistance) {
  const Vec3 target = camera->transform().position() + camera->transform().forward() * 7.5f;
  // z is the distance along the forward axis, so it stays 7.5 when the resolution doubles, while
  // the centre moves with the size.
  EXPECT_TRUE(VecNear(camera->WorldToScreenPoint(target, 540, 960), Vec3(270.0f, 480.0f, 7.5f), 1e-3f));
  EXPECT_TRUE(VecNear(camera->WorldToScreenPoint(target, 1080, 1920), Vec3(540.0f, 960.0f, 7.5f), 1e-3f));
  // Right and up in the world read as right and up on the screen (origin lower left).
  const Vec3 right = camera->WorldToScreenPoint(target + camera->transform().right(), 540, 960);
  const Vec3 up = camera->WorldToScreenPoint(target + camera->transform().up(), 540, 960);
  EXPECT_GT(right.x, 270.0f);
  EXPECT_NEAR(right.y, 480.0f, 1e-2f);
  EXPECT_GT(up.y, 480.0f);
  EXPECT_NEAR(up.x, 270.0f, 1e-2f);
  // Behind the camera: negative distance.
  EXPECT_LT(camera->WorldToScreenPoint(camera->transform().position() - camera->transform().forward()).z, 0.0f);
}

TEST_F(CameraTest, VerticalFieldOfViewSpansTheScreenHeight) {
  // Half of 90 degrees is 45, whose tangent is 1: 4 units ahead, the view reaches 4 units up. A
  // horizontal angle would miss the top edge on this tall screen.
  camera->fieldOfView = 90.0f;
  // At distance d, the top edge of a 90-degree view lies d above the axis.
  const Vec3 p = camera->transform().position() + camera->transform().forward() * 4.0f +
                 camera->transform().up() * 4.0f;
  EXPECT_NEAR(camera->WorldToScreenPoint(p, 540, 960).y, 960.0f, 1e-2f);
}

TEST_F(CameraTest, RayAndProjectionAreInverse) {
  const Vec3 pixels[] = {{270, 480, 0}, {0, 0, 0}, {539, 959, 0}, {100.5f, 800.25f, 0}, {400, 30, 0}};
  for (const int size : {1, 2}) {
    const int w = 540 * size, h = 960 * size;
    for (Vec3 px : pixels) {
      px *= float(size);
      const Ray ray = camera->ScreenPointToRay(px, w, h);
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      for (const float t : {0.0f, 3.0f, 25.0f}) {
        const Vec3 back = camera->WorldToScreenPoint(ray.GetPoint(t), w, h);
        EXPECT_NEAR(back.x, px.x, 0.02f) << "t=" << t;
        EXPECT_NEAR(back.y, px.y, 0.02f) << "t=" << t;
      }
      // And the other way: a world point lies on the ray through its own pixel.
      const Vec3 world(1.5f, 0.0f, 2.0f);
      const Vec3 s = camera->WorldToScreenPoint(world, w, h);
      const Ray r2 = camera->ScreenPointToRay(s, w, h);
      const Vec3 toPoint = world - r2.origin;
      // With a unit direction, the length of the cross product is the distance of the point from
      // the ray's line; the limit grows with the range, as rounding does.
      EXPECT_LT(glm::length(glm::cross(r2.direction, toPoint)), 1e-3f * glm::length(toPoint));
      // s.z holds the view distance here, which is what lets a pixel turn back into one point
      // rather than a ray.
      EXPECT_TRUE(VecNear(camera->ScreenToWorldPoint(s, w, h), world, 1e-3f));
    }
  }
}

TEST_F(CameraTest, RayStartsOnTheNearPlaneAndHitsTheGroundBelowTheCentre) {
  const Ray ray = camera->ScreenPointToRay(Vec3(270.0f, 480.0f, 0.0f));
  EXPECT_NEAR(glm::dot(ray.origin - camera->transform().position(), camera->transform().forward()),
              camera->nearClipPlane, 1e-4f);
  // The camera looks at the origin: the centre ray crosses y = 0 there.
  const float t = -ray.origin.y / ray.direction.y;
  EXPECT_TRUE(VecNear(ray.GetPoint(t), Vec3(0.0f), 1e-3f));
}

TEST_F(CameraTest, ViewportRectMapsIntoItsPart) {
  // The rect covers x 270 to 540 and y 0 to 480 of a 540 by 960 screen, so its centre is (405,
  // 240).
  camera->rect = ViewportRect{0.5f, 0.0f, 0.5f, 0.5f};
  const Vec3 target = camera->transform().position() + camera->transform().forward() * 5.0f;
  EXPECT_TRUE(VecNear(camera->WorldToScreenPoint(target, 540, 960), Vec3(405.0f, 240.0f, 5.0f), 1e-3f));
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  SceneObject* other = scene->CreateObject("Other");
  Camera* untagged = other->AddBehaviour<Camera>();
  EXPECT_EQ(Camera::main(loop.runtime()), camera);
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(loop.runtime()), untagged);
  // A disabled behaviour and an inactive object both rule a camera out; with neither camera left,
  // there is no main one.
  untagged->sceneObject()->SetActive(false);
  EXPECT_EQ(Camera::main(loop.runtime()), nullptr);
  camera->SetEnabled(true);
  EXPECT_EQ(Camera::main(loop.runtime()), camera);
  SceneObject::Destroy(camera->sceneObject());
  // The frame lets the destruction take effect; the untagged camera is still inactive, so nothing
  // takes over.
  loop.Frame(1.0f / 60.0f);
  EXPECT_EQ(Camera::main(loop.runtime()), nullptr);
}

TEST(DepthTextureModeTest, FlagsCombine) {
  DepthTextureMode m = DepthTextureMode::Depth;
  m |= DepthTextureMode::MotionVectors;
  EXPECT_TRUE(HasFlag(m, DepthTextureMode::Depth));
  EXPECT_TRUE(HasFlag(m, DepthTextureMode::MotionVectors));
  EXPECT_FALSE(HasFlag(m, DepthTextureMode::DepthNormals));
  EXPECT_FALSE(HasFlag(DepthTextureMode::None, DepthTextureMode::Depth));
}

}  // namespace
