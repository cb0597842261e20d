// AnimationTextureBaker: the legacy animation's states, baked when the baker starts.
#include "game/tools/animation_texture_baker.hpp"

#include "engine/animation/legacy_animation.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/tools/baker_figure.hpp"

namespace Mallow {

// Bakes everything within the start call, with no frames in between. For each state of the legacy
// animation it sets the time by hand, forces a sample, snapshots the skin into a reused mesh and
// records it; the kernel then turns the state's records into textures.
void AnimationTextureBaker::Start() { Bake(); }

void AnimationTextureBaker::Bake() {
  engine::SceneObject& figure = *sceneObject();
  const engine::SkinnedMeshRenderer* skin = FindBakedSkin(figure, "AnimationTextureBaker");
  engine::Animation* animation = figure.GetBehaviour<engine::Animation>();
  if (!skin) return;
  if (!animation || !infoTexGen) {
    engine::log::Error("AnimationTextureBaker on '" + figure.name() + "': " +
                       (animation ? "no texture kernel (infoTexGen)" : "no legacy animation component") +
                       "; nothing baked");
    return;
  }
  const int vertexCount = static_cast<int>(skin->sharedMesh->vertices.size());
  engine::Mesh baked;  // one mesh for every sample of the run
  for (std::size_t s = 0; s < animation->states().size(); ++s) {
    // A reference, because the time written below must reach the component's own state.
    engine::AnimationState& state = animation->states()[s];
    animation->Play(state.name);
    ClipTextureBake bake(figure.name(), state.name, state.length(), vertexCount, kTangentTexSuffix);
    const float step = state.length() / static_cast<float>(bake.frames());
    float time = 0.0f;
    for (int f = 0; f < bake.frames(); ++f) {
      // The time has to be set before Sample, and Sample has to run before BakeMesh, or the
      // snapshot would show the previous pose.
      state.time = time;
      animation->Sample();
      time += step;
      skin->BakeMesh(baked);
      bake.Record(baked);
    }
    bake.Dispatch(*infoTexGen);
    bakedTextures.push_back(bake.result());
  }
}

}  // namespace Mallow
