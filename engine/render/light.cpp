// Light: the run's list of enabled lights and the light's direction.
#include "engine/render/light.hpp"

#include "engine/scene/runtime.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

Light::~Light() = default;

void Light::OnEnable() {
  if (Runtime* rt = runtime()) rt->State<LiveList<Light>>().Add(this, live_);
}
void Light::OnDisable() { live_.Leave(); }

Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

Light* Light::main(Runtime& runtime) {
  for (Light* l : runtime.State<LiveList<Light>>().items())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

}  // namespace engine
