// Flies the release effects: each follows its arc from the hole for 0.7 s while changing size,
// then hands over to the rules (which land the figure) and leaves play.
#pragma once

#include "game/frame/game_system.hpp"

class SpawnEffectComponentGroup;

class SpawnCharacterEffectSystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  static constexpr float movementPeriod = 0.7f;  // seconds of flight

  void OnUpdate(float deltaTime) override;
  void Iterate(SpawnEffectComponentGroup& group, float deltaTime);
};
