// Skinned meshes: baking a bent arm gives the positions computed by hand from the bone matrices;
// copies follow their own skeleton; bad bind data is reported.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/skeleton.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/expect_near.hpp"

using sinkhole::test::VecNear;

using namespace engine;

namespace {

// An arm along +x: the upper bone at the shoulder (origin), the fore bone at the elbow (1, 0, 0).
// Vertices: shoulder (upper), elbow (half each), mid-forearm (half each), hand (fore).
struct Arm {
  SceneObject figure{"Figure"};
  std::vector<Transform*> bones;
  SkinnedMeshRenderer* skin = nullptr;

  Arm() {
    figure.transform().SetPosition(Vec3(0, 5, 0));  // the renderer's space is not the world's
    bones = BuildSkeleton(figure, {{"Upper", -1}, {"Fore", 0, {1, 0, 0}}});
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {2, 0, 0}};
    mesh->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    mesh->tangents = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
    mesh->uv = {{0, 0}, {0.5f, 0}, {0.75f, 0}, {1, 0}};
    mesh->triangles = {0, 1, 2, 1, 3, 2};
    mesh->boneIndices = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    mesh->boneWeights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
    skin = figure.AddBehaviour<SkinnedMeshRenderer>();
    skin->sharedMesh = mesh;
    skin->bones = bones;
    skin->rootBone = bones[0];
    skin->CaptureBindPoses();
  }
};

TEST(SkinnedMesh, BindPoseBakesToTheMeshItself) {
  Arm arm;
  Mesh out;
  arm.skin->BakeMesh(out);
  ASSERT_EQ(out.vertices.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(VecNear(out.vertices[i], arm.skin->sharedMesh->vertices[i]));
  EXPECT_TRUE(out.boneWeights.empty());
  EXPECT_EQ(out.triangles, arm.skin->sharedMesh->triangles);
  EXPECT_EQ(out.uv, arm.skin->sharedMesh->uv);
}

TEST(SkinnedMesh, BentElbowBakesToHandComputedPositions) {
  Arm arm;
  // Elbow bent 90 degrees about z: the forearm now points along +y from (1, 0, 0).
  arm.bones[1]->SetLocalRotation(glm::angleAxis(kPi / 2, Vec3(0, 0, 1)));
  // Upper bone moved up 1 in the renderer's space: everything follows it.
  arm.bones[0]->SetLocalPosition(Vec3(0, 1, 0));
  Mesh out;
  arm.skin->BakeMesh(out);
  // By hand, in the renderer's space: upper = T(0,1,0); fore = T(0,1,0) T(1,0,0) Rz(90); the
  // bind poses are the inverses of T(0) and T(1,0,0). A vertex p on the fore bone maps to
  // (1, 1, 0) + Rz(90) (p - (1, 0, 0)) = (1 - (p.y), 1 + (p.x - 1), 0).
  EXPECT_TRUE(VecNear(out.vertices[0], Vec3(0, 1, 0)));                      // upper only
  EXPECT_TRUE(VecNear(out.vertices[1], Vec3(1, 1, 0)));                      // both bones agree at the elbow
  EXPECT_TRUE(VecNear(out.vertices[2], 0.5f * Vec3(1.5f, 1, 0) + 0.5f * Vec3(1, 1.5f, 0)));  // (1.25, 1.25, 0)
  EXPECT_TRUE(VecNear(out.vertices[3], Vec3(1, 2, 0)));                      // fore only
  EXPECT_TRUE(VecNear(out.normals[3], Vec3(-1, 0, 0)));
  EXPECT_TRUE(VecNear(out.normals[2], glm::normalize(Vec3(-1, 1, 0))));
  EXPECT_TRUE(VecNear(Vec3(out.tangents[3]), Vec3(0, 1, 0)));
  EXPECT_EQ(out.tangents[3].w, -1.0f);
  EXPECT_TRUE(VecNear(out.bounds().max(), Vec3(1.25f, 2, 0)));
}

TEST(SkinnedMesh, WeightsAreTakenRelativeToTheirSum) {
  Arm arm;
  auto mesh = std::make_shared<Mesh>(*arm.skin->sharedMesh);
  mesh->boneWeights[2] = {0.2f, 0.2f, 0, 0};  // sums to 0.4: same as half and half
  mesh->boneIndices[3] = {1, 7, 0, 0};        // bone 7 does not exist: its weight is dropped
  mesh->boneWeights[3] = {0.5f, 0.5f, 0, 0};
  arm.skin->sharedMesh = mesh;
  arm.bones[1]->SetLocalRotation(glm::angleAxis(kPi / 2, Vec3(0, 0, 1)));
  Mesh out;
  arm.skin->BakeMesh(out);
  EXPECT_TRUE(VecNear(out.vertices[2], Vec3(1.25f, 0.25f, 0)));
  EXPECT_TRUE(VecNear(out.vertices[3], Vec3(1, 1, 0)));
}

TEST(SkinnedMesh, CopiesFollowTheirOwnSkeleton) {
  FrameLoop loop;
  loop.scenes().CreateScene("S");
  Arm arm;
  SceneObject* copy = Instantiate(arm.figure);
  auto* skin = copy->GetBehaviour<SkinnedMeshRenderer>();
  ASSERT_EQ(skin->bones.size(), 2u);
  EXPECT_EQ(skin->bones[1], &copy->Find("Upper/Fore")->transform());
  EXPECT_EQ(skin->rootBone, &copy->Find("Upper")->transform());
  EXPECT_EQ(skin->sharedMesh, arm.skin->sharedMesh);
  copy->Find("Upper/Fore")->transform().SetLocalRotation(glm::angleAxis(kPi / 2, Vec3(0, 0, 1)));
  Mesh bent, straight;
  skin->BakeMesh(bent);
  arm.skin->BakeMesh(straight);
  EXPECT_TRUE(VecNear(bent.vertices[3], Vec3(1, 1, 0)));
  EXPECT_TRUE(VecNear(straight.vertices[3], Vec3(2, 0, 0)));
}

TEST(SkinnedMesh, MissingMeshOrMismatchedBindPosesAreReported) {
  sinkhole::test::LogLines log;
  Arm arm;
  arm.bones[1]->SetLocalRotation(glm::angleAxis(kPi / 2, Vec3(0, 0, 1)));
  arm.skin->bindPoses.pop_back();
  Mesh out;
  arm.skin->BakeMesh(out);
  EXPECT_EQ(log.errors(), 1);
  EXPECT_TRUE(VecNear(out.vertices[3], Vec3(2, 0, 0)));  // written unposed
  arm.skin->sharedMesh = nullptr;
  arm.skin->BakeMesh(out);
  EXPECT_EQ(log.errors(), 2);
  EXPECT_TRUE(out.vertices.empty());
}

}  // namespace
