// The look of the "+" points label and the size-up label: from where the game places them,
// they rise, swell a little and fade out over their lifetime, then the lifetime service takes
// them away. Restarts every time the pooled effect is shown again.
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {
class Text;
}

namespace content::stage {

class EffectMotion : public engine::Behaviour<EffectMotion> {
 public:
  engine::Text* label = nullptr;
  float lifetime = 0.8f;  // seconds; the same as the entity's lifetime
  float rise = 120.0f;    // canvas pixels over the lifetime
  float swell = 0.25f;    // extra scale at the peak

  void OnEnable() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override { map.Remap(label); }

 private:
  bool placed_ = false;
  float age_ = 0.0f;
  engine::Vec3 start_{0.0f};
  engine::Vec3 scale_{1.0f};
  engine::Vec4 color_{1.0f};
};

}  // namespace content::stage
