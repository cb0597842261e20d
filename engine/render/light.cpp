// Light: the list of enabled lights and the light's direction.
#include "engine/render/light.hpp"

#include <algorithm>

#include "engine/scene/transform.hpp"

namespace engine {

namespace {
std::vector<Light*>& Enabled() {
  static std::vector<Light*> lights;
  return lights;
}
void Forget(Light* l) {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), l), list.end());
}
}  // namespace

Light::~Light() { Forget(this); }

void Light::OnEnable() {
  Forget(this);
  Enabled().push_back(this);
}
void Light::OnDisable() { Forget(this); }

Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

Light* Light::main() {
  for (Light* l : Enabled())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

}  // namespace engine
