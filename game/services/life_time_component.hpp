// Timed entities: the lifetime of an entity from its filing to its removal, and the group that
// restarts the count at every filing (so a reused entity lives its full time again).
#pragma once

#include <memory>

#include "game/ecs/component.hpp"
#include "game/ecs/component_group.hpp"

namespace Mallow {

class LifeTimeComponent final : public Component<LifeTimeComponent> {
 public:
  float lifetime = 3.0f;   // seconds from filing to removal (usually authored)
  float timeCount = 0.0f;  // seconds since the entity was last filed
};

class LifeTimeGroup final : public ComponentGroup<> {
 public:
  LifeTimeComponent* lifeTimeComponent = nullptr;

  std::int64_t GetTargetBits() const override { return ECSDefinition::GetComponentBit<LifeTimeComponent>(); }
  void Init(Entity& filed) override {
    lifeTimeComponent = filed.GetComponent<LifeTimeComponent>();
    if (lifeTimeComponent) lifeTimeComponent->timeCount = 0.0f;
  }
  std::unique_ptr<ComponentGroup<>> CreateInstance(Entity& /*entity*/) const override {
    return std::make_unique<LifeTimeGroup>();
  }
};

}  // namespace Mallow
