// The editor aids: the camera's depth-texture flags, the bone probe's matrices, the placement
// tool's references in a copy.
#include <gtest/gtest.h>

#include "engine/scene/frame_loop.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/tools/bone_test.hpp"
#include "game/tools/camera_depth_texture_mode.hpp"
#include "game/tools/prefab_painter.hpp"

namespace {

using engine::DepthTextureMode;
using engine::Mat4;
using engine::Vec3;

void ExpectMatrixNear(const Mat4& a, const Mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << c << "," << r;
}

class EditorAidsTest : public ::testing::Test {
 protected:
  EditorAidsTest() { scene = loop.scenes().CreateScene("Editor"); }
  engine::FrameLoop loop;
  engine::Scene* scene = nullptr;
};

TEST_F(EditorAidsTest, TheCameraTakesTheAuthoredDepthFlagsAtCreationAndOnEdit) {
  // Authored on a template; the copy in play sets its camera as it is created.
  engine::SceneObject authored("Camera");
  authored.AddBehaviour<engine::Camera>();
  authored.AddBehaviour<Mallow::CameraDepthTextureMode>()->depthTextureMode =
      DepthTextureMode::Depth | DepthTextureMode::DepthNormals;
  engine::SceneObject* placed = engine::Instantiate(authored);
  auto* camera = placed->GetBehaviour<engine::Camera>();
  EXPECT_EQ(static_cast<int>(camera->depthTextureMode), 3);
  auto* mode = placed->GetBehaviour<Mallow::CameraDepthTextureMode>();
  mode->depthTextureMode = DepthTextureMode::MotionVectors;
  mode->OnValidate();
  EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::MotionVectors);
}

TEST_F(EditorAidsTest, TheBoneProbeMapsItsSpaceIntoTheBonesAtCreationAndEveryFrame) {
  engine::SceneObject* figure = scene->CreateObject("Figure");
  engine::SceneObject* arm = figure->AddChild("Arm");
  arm->transform().SetLocalPosition({1, 2, 0});
  arm->transform().SetLocalEulerAngles({0, 30, 0});

  // A probe authored on the bone itself: its space is the bone's.
  engine::SceneObject onBoneTemplate("ArmProbe");
  onBoneTemplate.AddBehaviour<Mallow::BoneTest>()->bone = &arm->transform();
  auto* onBone = engine::Instantiate(onBoneTemplate, arm)->GetBehaviour<Mallow::BoneTest>();
  ExpectMatrixNear(onBone->bindPose, Mat4(1.0f));

  // A probe elsewhere: the origin of its space is (0, 0, 5) in the world.
  engine::SceneObject probeTemplate("Probe");
  probeTemplate.transform().SetPosition({0, 0, 5});
  probeTemplate.AddBehaviour<Mallow::BoneTest>()->bone = &arm->transform();
  auto* probe = engine::Instantiate(probeTemplate)->GetBehaviour<Mallow::BoneTest>();
  auto originInBone = [&](const Mat4& m) { return Vec3(m * engine::Vec4(0, 0, 0, 1)); };
  const Vec3 bindOrigin = arm->transform().InverseTransformPoint({0, 0, 5});
  EXPECT_NEAR(glm::length(originInBone(probe->bindPose) - bindOrigin), 0.0f, 1e-5f);

  arm->transform().SetLocalPosition({1, 3, 0});
  loop.Frame(1.0f / 60.0f);
  const Vec3 movedOrigin = arm->transform().InverseTransformPoint({0, 0, 5});
  EXPECT_NEAR(glm::length(originInBone(probe->pose) - movedOrigin), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(originInBone(probe->bindPose) - bindOrigin), 0.0f, 1e-5f) << "kept from creation";
  ExpectMatrixNear(onBone->pose, Mat4(1.0f));
}

// A painter copied with its subtree: the template and the placed copies it names inside the
// subtree point into the copy, the ones outside stay the originals; its grid comes along.
TEST_F(EditorAidsTest, ACopiedPainterPointsIntoItsCopyAndKeepsWhatIsOutside) {
  engine::SceneObject* outsideTemplate = scene->CreateObject("Crate");
  engine::SceneObject* outsidePlaced = scene->CreateObject("PlacedCrate");
  engine::SceneObject original("Painter");
  engine::SceneObject* insideTemplate = original.AddChild("Tree");
  engine::SceneObject* insidePlaced = original.AddChild("PlacedTree");
  engine::SceneObject* insidePlacedDeep = insidePlaced->AddChild("PlacedTwig");
  auto* painter = original.AddBehaviour<Mallow::PrefabPainter>();
  painter->gridSize = Vec3(1.0f, 0.5f, 2.0f);
  painter->prefab = insideTemplate;
  painter->cachedPrefab = {insidePlaced, outsidePlaced, insidePlacedDeep};

  engine::SceneObject* copy = engine::Instantiate(original);
  const auto* copied = copy->GetBehaviour<Mallow::PrefabPainter>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->gridSize, Vec3(1.0f, 0.5f, 2.0f));
  ASSERT_NE(copied->prefab, nullptr);
  EXPECT_NE(copied->prefab, insideTemplate);
  EXPECT_EQ(copied->prefab->parent(), copy);
  EXPECT_EQ(copied->prefab->name(), "Tree");
  ASSERT_EQ(copied->cachedPrefab.size(), 3u);
  EXPECT_EQ(copied->cachedPrefab[0]->parent(), copy);
  EXPECT_EQ(copied->cachedPrefab[0]->name(), "PlacedTree");
  EXPECT_EQ(copied->cachedPrefab[1], outsidePlaced);
  EXPECT_EQ(copied->cachedPrefab[2]->parent(), copied->cachedPrefab[0]);
  EXPECT_EQ(copied->cachedPrefab[2]->name(), "PlacedTwig");
  // The original is untouched.
  EXPECT_EQ(painter->prefab, insideTemplate);
  EXPECT_EQ(painter->cachedPrefab, (std::vector<engine::SceneObject*>{insidePlaced, outsidePlaced, insidePlacedDeep}));

  // A template outside the subtree stays the same one in every copy.
  painter->prefab = outsideTemplate;
  EXPECT_EQ(engine::Instantiate(original)->GetBehaviour<Mallow::PrefabPainter>()->prefab, outsideTemplate);
}

}  // namespace
