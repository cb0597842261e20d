// The figures' falling flag: set when a figure touches the hole, cleared (with the "Idle"
// animation replayed) when it gets away from the hole without falling in.
#pragma once

#include "game/frame/game_system.hpp"

class FallItemComponent;
class FallItemMovementComponentGroup;

class FallItemMovementSystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  void SetupEvents() override;
  void OnUpdate(float deltaTime) override;

  void OnFallItemEnteredHole(FallItemComponent* fallItemComponent);
  void Iterate(FallItemMovementComponentGroup& group, float deltaTime);
};
