// Instanced vertex-animation playback: a figure animated by a shader from baked textures needs
// only to know when its animation started. This system stamps a renderer's "_DT" override with
// the scene clock, and shows one of a figure's renderers (one per baked animation) at a time.
//
// The game does not schedule it and raises neither event; a start-up that plays baked figures
// adds it. Every renderer keeps its own start time in its property block; the shared material
// is never changed, so the renderers stay batched.
#pragma once

#include <span>

#include "engine/render/material_property_block.hpp"
#include "game/frame/game_system.hpp"

namespace engine {
class MeshRenderer;
}

namespace Mallow {

class InstancingAnimationSystem : public AGameSystem {
 public:
  // The id of the shader property "_DT", computed once per process.
  static const int shaderDeltaTimeHash;

  InstancingAnimationSystem() = default;

  // Subscribes OnUpdateInstancingAnimation to onUpdateInstancingDeltaTime, then
  // OnPlayInstancingAnimation to onPlayInstancingAnimation.
  void SetupEvents() override;

 private:
  // Restarts the renderer's animation: its "_DT" becomes the scene clock, its other overrides stay.
  void OnUpdateInstancingAnimation(engine::MeshRenderer* renderer);
  // Shows the renderer at `index` (restarted) and hides every other one of the array; an index
  // outside the array hides them all.
  void OnPlayInstancingAnimation(std::span<engine::MeshRenderer* const> renderers, int index);

  engine::MaterialPropertyBlock materialBlock;  // one block serves every renderer
};

}  // namespace Mallow
