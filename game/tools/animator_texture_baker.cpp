// AnimatorTextureBaker: the controller's clips, one sample per frame.
#include "game/tools/animator_texture_baker.hpp"

#include <memory>

#include "engine/animation/animation_controller.hpp"
#include "engine/animation/skinned_mesh_renderer.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/tools/baker_figure.hpp"

namespace Mallow {

// Spreads the bake over many frames as a coroutine, because the controller poses the figure during
// the frame and not on request. Each clip is played at chosen times, a frame is awaited, and the
// resulting skin is recorded and dispatched; finished_ tells a waiting caller when to stop.
void AnimatorTextureBaker::Start() { StartRoutine(BakeRoutine()); }

engine::Routine AnimatorTextureBaker::BakeRoutine() {
  engine::SceneObject& figure = *sceneObject();
  const engine::SkinnedMeshRenderer* skin = FindBakedSkin(figure, "AnimatorTextureBaker");
  engine::AnimationController* controller = figure.GetBehaviour<engine::AnimationController>();
  if (skin && (!controller || !infoTexGen)) {
    engine::log::Error("AnimatorTextureBaker on '" + figure.name() + "': " +
                       (controller ? "no texture kernel (infoTexGen)" : "no animation controller") +
                       "; nothing baked");
  }
  if (!skin || !controller || !infoTexGen) {
    // Set on this path too, or a caller polling finished() would wait in vain.
    finished_ = true;
    co_return;
  }
  const int vertexCount = static_cast<int>(skin->sharedMesh->vertices.size());
  engine::Mesh baked;  // one mesh for every sample of the run
  // A local list, so the loop does not depend on the controller's own across the waits.
  const std::vector<std::shared_ptr<const engine::AnimationClip>> clips = controller->animationClips();
  for (const std::shared_ptr<const engine::AnimationClip>& clip : clips) {
    ClipTextureBake bake(figure.name(), clip->name, clip->length, vertexCount, kTangentTexSuffix);
    controller->Play(clip->name);
    // At speed 0 the pose stays at the requested time while the frame passes.
    controller->speed = 0.0f;
    co_await engine::NextFrame{};
    for (int f = 0; f < bake.frames(); ++f) {
      // With 4 frames the normalised times are 0, 0.25, 0.5 and 0.75.
      controller->Play(clip->name, 0, static_cast<float>(f) / static_cast<float>(bake.frames()));
      co_await engine::NextFrame{};
      skin->BakeMesh(baked);
      bake.Record(baked);
    }
    bake.Dispatch(*infoTexGen);
    bakedTextures.push_back(bake.result());
  }
  finished_ = true;
}

}  // namespace Mallow
