// The bake tests' fixture.
#include "tests/game/tools/bake_fixture.hpp"

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/animation/skeleton.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/render/mesh.hpp"
#include "game/tools/info_tex_gen.hpp"

namespace sinkhole::test::tools {

// Sets up what a bake needs and builds a figure whose pose can be computed by hand. The animation
// system is installed in the loop before the scene is created. The strip hangs entirely on one
// bone, so moving that bone shifts each vertex by the same amount.
BakeFixture::BakeFixture() {
  animation.Install(loop);
  scene = loop.scenes().CreateScene("Bake");
  infoTexGen = Mallow::MakeInfoTexGen();
}

engine::SceneObject* BakeFixture::Place(std::unique_ptr<engine::SceneObject> figure) {
  return scene->Adopt(std::move(figure));
}

std::unique_ptr<engine::SceneObject> SlidingStrip(int vertexCount) {
  auto figure = std::make_unique<engine::SceneObject>("Strip");
  auto bones = engine::BuildSkeleton(*figure, {{"Bone", -1, {0, 0, 0}}});
  auto mesh = std::make_shared<engine::Mesh>();
  for (int i = 0; i < vertexCount; ++i) {
    mesh->vertices.emplace_back(0.01f * static_cast<float>(i), 0.0f, 0.0f);
    mesh->normals.emplace_back(0.0f, 1.0f, 0.0f);
    mesh->tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
    mesh->boneIndices.emplace_back(0, 0, 0, 0);
    // The full weight is on bone 0, so no blending enters the expected positions.
    mesh->boneWeights.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
  }
  auto* skin = figure->AddBehaviour<engine::SkinnedMeshRenderer>();
  skin->sharedMesh = mesh;
  skin->bones = bones;
  // Needs the mesh and the bones assigned and the bone still at rest, because the bind pose
  // records the skeleton as it stands now.
  skin->CaptureBindPoses();
  auto slide = std::make_shared<engine::AnimationClip>("Slide", 1.0f, true);
  slide->AddPositionKey("Bone", 0.0f, {0, 0, 0});
  slide->AddPositionKey("Bone", 1.0f, {0, 2, 0});
  figure->AddBehaviour<engine::AnimationController>()->AddState("Slide", slide);
  return figure;
}

}  // namespace sinkhole::test::tools
