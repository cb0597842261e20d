// FadeLayer: the overlay's cover and its two linear fades.
#include "game/fade/fade_layer.hpp"

#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/clone_map.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas_group.hpp"

namespace Mallow {

void FadeLayer::ForceOverlay() {
  sceneObject()->SetActive(true);
  SetAlpha(1.0f);
}

engine::Routine FadeLayer::FadeOut(float period) { return Fade(period, 1.0f); }
engine::Routine FadeLayer::FadeIn(float period) { return Fade(period, 0.0f); }

float FadeLayer::alpha() const { return canvasGroup_ ? canvasGroup_->alpha : 0.0f; }

void FadeLayer::SetAlpha(float a) {
  if (canvasGroup_) canvasGroup_->alpha = a;
}

void FadeLayer::OnCloned(const engine::CloneMap& map) { map.Remap(canvasGroup_); }

engine::Routine FadeLayer::Fade(float period, float target) {
  sceneObject()->SetActive(true);
  float t = 0.0f;
  const float startAlpha = alpha();
  while (t <= period) {
    t += time().deltaTime;
    // A zero period jumps to the target in its one step (t / 0 would be undefined for t = 0).
    const float x = period > 0.0f ? engine::Clamp01(t / period) : 1.0f;
    SetAlpha(startAlpha + (target - startAlpha) * x);
    co_await engine::NextFrame{};
  }
  SetAlpha(target);
  if (target == 0.0f) sceneObject()->SetActive(false);
}

}  // namespace Mallow
