// AnimationClipTextureBaker: its clip list, filled by Reset, baked from its menu.
#include "game/tools/animation_clip_texture_baker.hpp"

#include "engine/animation/animation_controller.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/tools/baker_figure.hpp"

namespace Mallow {

// Bakes a list of clips in one synchronous call, started by name through the menu. Reset fills the
// list from the object's animation components, and Bake then poses the object clip by clip,
// snapshots the skin for each sample and has the kernel turn the recorded samples into textures.
bool AnimationClipTextureBaker::RunMenuEntry(std::string_view entry) {
  if (entry != kBakeMenuEntry) return false;
  Bake();
  return true;
}

void AnimationClipTextureBaker::Reset() {
  const engine::SceneObject& figure = *sceneObject();
  if (const auto* animation = figure.GetBehaviour<engine::Animation>()) {
    // Cleared here because the states are appended one by one; the controller branch replaces the
    // whole list.
    clips.clear();
    for (const engine::AnimationState& state : animation->states()) clips.push_back(state.clip);
  } else if (const auto* controller = figure.GetBehaviour<engine::AnimationController>()) {
    clips = controller->animationClips();
  }
}

void AnimationClipTextureBaker::Bake() {
  engine::SceneObject& figure = *sceneObject();
  const engine::SkinnedMeshRenderer* skin = FindBakedSkin(figure, "AnimationClipTextureBaker");
  if (!skin) return;
  if (!infoTexGen) {
    engine::log::Error("AnimationClipTextureBaker on '" + figure.name() + "': no texture kernel (infoTexGen); nothing baked");
    return;
  }
  const int vertexCount = static_cast<int>(skin->sharedMesh->vertices.size());
  engine::Mesh baked;  // one mesh for every sample of the run
  for (const std::shared_ptr<const engine::AnimationClip>& clip : clips) {
    // Empty entries are skipped, so bakedTextures can be shorter than clips.
    if (!clip) continue;
    ClipTextureBake bake(figure.name(), clip->name, clip->length, vertexCount, kTanTexSuffix);
    // A 1 s clip with 4 frames is sampled at 0, 0.25, 0.5 and 0.75; the end pose itself is not
    // taken.
    const float step = clip->length / static_cast<float>(bake.frames());
    for (int f = 0; f < bake.frames(); ++f) {
      clip->SampleAnimation(figure, step * static_cast<float>(f));
      skin->BakeMesh(baked);
      bake.Record(baked.vertices, baked.normals, baked.tangents);
    }
    bake.Dispatch(*infoTexGen);
    // Results are appended, so a second run adds to the first.
    bakedTextures.push_back(bake.result());
  }
}

}  // namespace Mallow
