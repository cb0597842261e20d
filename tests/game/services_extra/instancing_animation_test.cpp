// InstancingAnimationSystem: which renderer of a figure shows, the "_DT" stamp and the overrides
// a renderer already carried.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/render/material_property_block.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/shader_property.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/services_extra/instancing_animation_system.hpp"
#include "tests/support/stage_fixture.hpp"

namespace {

using engine::MeshRenderer;

// Raises the system's events on three renderers, each on an object of its own, and reads the
// result back from the objects' active flags and the renderers' property blocks. The clock is set
// by hand before a stamp is expected, since the stamp is the scene time at the moment of the call.
// No frame is run in between, so whatever an event does must be done when it returns.
class InstancingAnimationTest : public sinkhole::test::StageFixture {
 protected:
  InstancingAnimationTest() {
    scene = loop.scenes().CreateScene("Stage");
    Build<Mallow::InstancingAnimationSystem>();
    for (int i = 0; i < 3; ++i) renderers.push_back(scene->CreateObject("Clip")->AddBehaviour<MeshRenderer>());
  }
  // Asked by property id and kept apart from Stamp, so that a renderer never stamped can be told
  // from one stamped with 0.
  static bool HasStamp(const MeshRenderer* r) { return r->propertyBlock().HasFloat(engine::Shader::PropertyToID("_DT")); }
  static float Stamp(const MeshRenderer* r) { return r->propertyBlock().GetFloat("_DT"); }
  bool Shown(int i) const { return renderers[static_cast<std::size_t>(i)]->sceneObject()->activeSelf(); }

  engine::Scene* scene = nullptr;
  std::vector<MeshRenderer*> renderers;
};

TEST_F(InstancingAnimationTest, PlayingAnIndexShowsThatRendererAloneAndStampsIt) {
  engine::Runtime::Current().time().timeSinceSceneLoad = 12.5f;
  events().onPlayInstancingAnimation(renderers, 1);
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(Shown(1));
  EXPECT_FALSE(Shown(2));
  EXPECT_FLOAT_EQ(Stamp(renderers[1]), 12.5f);
  EXPECT_FALSE(HasStamp(renderers[0]));
  EXPECT_FALSE(HasStamp(renderers[2]));
}

TEST_F(InstancingAnimationTest, AnIndexOutsideTheArrayHidesEveryRendererAndStampsNone) {
  // The two indices just outside the valid 0 to 2. Each round switches the objects on again, so
  // being hidden afterwards is the work of this call.
  for (int index : {-1, 3}) {
    for (MeshRenderer* r : renderers) r->sceneObject()->SetActive(true);
    events().onPlayInstancingAnimation(renderers, index);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(Shown(i)) << index;
      EXPECT_FALSE(HasStamp(renderers[static_cast<std::size_t>(i)])) << index;
    }
  }
  events().onPlayInstancingAnimation(std::span<MeshRenderer* const>{}, 0);  // an empty array: nothing
}

TEST_F(InstancingAnimationTest, ARestartKeepsTheRenderersOtherOverrides) {
  engine::MaterialPropertyBlock block;
  block.SetColor("_Color", {1, 0, 0, 1});
  renderers[0]->SetPropertyBlock(block);
  engine::Runtime::Current().time().timeSinceSceneLoad = 3.0f;
  // The stamp has to join the overrides the renderer already carries; setting a block with the
  // stamp alone would drop _Color.
  events().onUpdateInstancingDeltaTime(renderers[0]);
  EXPECT_FLOAT_EQ(Stamp(renderers[0]), 3.0f);
  EXPECT_EQ(renderers[0]->propertyBlock().GetColor("_Color"), engine::Vec4(1, 0, 0, 1));
  events().onUpdateInstancingDeltaTime(renderers[0]);
  EXPECT_FLOAT_EQ(Stamp(renderers[0]), 3.0f) << "two calls in one frame write the same time";
  EXPECT_FALSE(HasStamp(renderers[1])) << "the shared block does not leak into other renderers";
  // Renderer 0 was handled just before with _Color in its block, so values left over from it would
  // show up here.
  events().onUpdateInstancingDeltaTime(renderers[1]);
  EXPECT_FALSE(renderers[1]->propertyBlock().HasColor(engine::Shader::PropertyToID("_Color")));
}

}  // namespace
