// The collect phase's UI effects: the points label, the size-up effect, and the level-up
// marker (which nothing reads).
#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/transform.hpp"
#include "game/ecs/behaviour_ref.hpp"
#include "game/ecs/component.hpp"

namespace engine {
class Text;
}  // namespace engine

class GetPointEffectComponent final : public Mallow::Component<GetPointEffectComponent> {
 public:
  Mallow::BehaviourRef<engine::Text> pointText;  // shows the points
  engine::Transform* rootTransform = nullptr;    // the effect's root on the canvas
  engine::Vec3 initScale{1.0f};                  // local scale given each time it is shown

  // Shows "+" and `point` with one decimal ("+5.0").
  void OnSetText(float point);

  void RemapReferences(const engine::CloneMap& map) override {
    pointText.Remap(map);
    map.Remap(rootTransform);
  }
};

class SizeUpEffectComponent final : public Mallow::Component<SizeUpEffectComponent> {
 public:
  engine::Transform* rootTransform = nullptr;  // the effect's root on the canvas
  engine::Vec3 initScale{0.0f};                // local scale given each time it is shown (authored)

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(rootTransform); }
};

class LevelUpEffectComponent final : public Mallow::Component<LevelUpEffectComponent> {};
