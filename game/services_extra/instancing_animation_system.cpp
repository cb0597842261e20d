// InstancingAnimationSystem: "_DT" stamps and the choice of a figure's visible renderer.
#include "game/services_extra/instancing_animation_system.hpp"

#include "engine/core/time.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/shader_property.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/events/game_event.hpp"

namespace Mallow {

// Turns two bus events into state on the renderers. A play request walks a figure's renderers,
// activates the chosen one and passes it to the same handler that serves a lone stamp request, so
// a restart works alike on both paths.
const int InstancingAnimationSystem::shaderDeltaTimeHash = engine::Shader::PropertyToID("_DT");

void InstancingAnimationSystem::SetupEvents() {
  Subscribe(gameEvent->onUpdateInstancingDeltaTime, [this](engine::MeshRenderer* r) { OnUpdateInstancingAnimation(r); });
  Subscribe(gameEvent->onPlayInstancingAnimation, [this](std::span<engine::MeshRenderer* const> renderers, int index) {
    OnPlayInstancingAnimation(renderers, index);
  });
}

void InstancingAnimationSystem::OnUpdateInstancingAnimation(engine::MeshRenderer* renderer) {
  if (!renderer) return;
  // Loads this renderer's own overrides into the shared block first, so that the write-back keeps
  // them and carries over nothing from the renderer stamped before.
  renderer->GetPropertyBlock(materialBlock);
  materialBlock.SetFloat(shaderDeltaTimeHash, renderer->time().timeSinceSceneLoad);
  renderer->SetPropertyBlock(materialBlock);
}

void InstancingAnimationSystem::OnPlayInstancingAnimation(std::span<engine::MeshRenderer* const> renderers,
                                                          int index) {
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    engine::MeshRenderer* renderer = renderers[i];
    if (!renderer) continue;
    // Compared as signed, so an index of -1 matches none and hides all. Null entries are skipped
    // but still count as positions.
    const bool shown = static_cast<int>(i) == index;
    renderer->sceneObject()->SetActive(shown);
    if (shown) OnUpdateInstancingAnimation(renderer);
  }
}

}  // namespace Mallow
