// A directional light: colour and intensity, shining along its transform's forward. The first
// enabled one of a run lights its scenes; the rest of the light is the ambient of RenderSettings.
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/live_list.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

enum class LightType { Directional };

class Light : public Behaviour<Light> {
 public:
  LightType type = LightType::Directional;
  Vec4 color{1.0f};
  float intensity = 1.0f;

  Light() = default;
  Light(const Light& other) = default;
  ~Light() override;

  // The direction the light travels (world space, unit length).
  Vec3 direction() const;

  // The first enabled directional light of `runtime`, or null.
  static Light* main(Runtime& runtime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  LiveList<Light>::Link live_;
};

// A run's lighting values beside its lights: a sky/ground ambient that the lit shader blends
// by the normal. Each run holds its own (RenderSettings::Of), read by that run's renderer.
struct RenderSettings {
  Vec4 ambientSkyColor{0.42f, 0.44f, 0.50f, 1.0f};
  Vec4 ambientGroundColor{0.30f, 0.28f, 0.26f, 1.0f};

  static RenderSettings& Of(Runtime& runtime) { return runtime.State<RenderSettings>(); }
};

}  // namespace engine
