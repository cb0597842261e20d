// The look of the "+" points label and the size-up label: from where the game places them,
// they rise, swell a little and fade out over their lifetime, then the lifetime service takes
// them away. Restarts every time the pooled effect is shown again.
//
// Labels shown close together fan out side by side (`spread`) instead of piling into one smear,
// and every label turns invisible once the collect ground is gone (the attack phase has begun),
// while its lifetime runs out as the game set it.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Image;
class RectTransform;
class SceneObject;
class Text;
}

namespace content::game {

class EffectMotion : public engine::Behaviour<EffectMotion> {
 public:
  engine::Text* label = nullptr;
  float lifetime = 0.8f;  // seconds; the same as the entity's lifetime
  float rise = 120.0f;    // canvas pixels over the lifetime
  float swell = 0.25f;    // extra scale at the peak
  float spread = 0.0f;    // canvas pixels between labels shown while others still rise
  const engine::SceneObject* ground = nullptr;  // the collect ground: no label without it
  // Sparks that burst out of the label's middle (children of it), `burst` canvas units far.
  std::vector<engine::Image*> sparks;
  float burst = 0.0f;
  // A panel the label must not start under (the upgrade panel): while it shows, the label
  // starts just above it.
  const engine::RectTransform* above = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override {
    map.Remap(label);
    for (engine::Image*& spark : sparks) map.Remap(spark);
  }

 private:
  static inline int live_ = 0;  // labels of this kind on screen now, for the fan
  static inline int next_ = 0;
  float offset_ = 0.0f;
  bool placed_ = false;
  float age_ = 0.0f;
  engine::Vec3 start_{0.0f};
  engine::Vec3 scale_{1.0f};
  engine::Vec4 color_{1.0f};
};

}  // namespace content::game
