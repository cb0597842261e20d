// The full-screen overlay that hides the screen while a stage boots, while the attack scene
// loads and before a reload: an immediate cover and two timed fades run as frame routines.
#pragma once

#include "engine/scene/routine.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class CanvasGroup;
}

namespace Mallow {

class FadeLayer : public engine::Behaviour<FadeLayer> {
 public:
  // Activates the overlay's scene object and makes it opaque at once.
  void ForceOverlay();
  // From the current alpha to opaque over `period` seconds; the overlay stays active.
  engine::Routine FadeOut(float period);
  // From the current alpha to transparent over `period` seconds; then the overlay's scene
  // object is deactivated.
  engine::Routine FadeIn(float period);

  // The canvas group whose alpha is the overlay's opacity (set where the scene is built).
  engine::CanvasGroup* canvasGroup() const { return canvasGroup_; }
  void SetCanvasGroup(engine::CanvasGroup* group) { canvasGroup_ = group; }
  float alpha() const;

  void OnCloned(const engine::CloneMap& map) override;

 protected:
  engine::CanvasGroup* canvasGroup_ = nullptr;

 private:
  // Both fades: the alpha moves linearly in elapsed time from where it was to `target`, the
  // first change in the starting frame; the routine ends one frame after `t` passes `period`.
  engine::Routine Fade(float period, float target);
  void SetAlpha(float a);
};

}  // namespace Mallow
