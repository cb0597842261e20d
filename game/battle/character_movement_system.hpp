// Steers the attack phase's figures: enemies march on the hole, the player's figures on where
// the enemies stood in the previous pass. Reports enemies at the hole; plays "Victory" for the
// winning side once the stage is decided, and steers no more.
#pragma once

#include "engine/core/math.hpp"
#include "game/frame/game_system.hpp"

class CharacterMovementComponentGroup;

class CharacterMovementSystem : public Mallow::AGameSystem, public Mallow::IUpdateSystem {
 public:
  void SetupEvents() override;
  void OnUpdate(float deltaTime) override;

  void UpdateMovement(CharacterMovementComponentGroup& group, float deltaTime);
  void PlayVictoryAnimation(CharacterMovementComponentGroup& group, bool isPlayerVictory);

  engine::Vec3 centorPos{0.0f};  // where the player's figures head for
  engine::Vec3 tmp{0.0f};        // the sum of the enemy positions met in this pass
  int enemyNumbers = 0;          // enemies met in this pass
  bool isFinished = false;       // once true, nothing is steered again

 private:
  void OnStartEnding();
  void OnGameCleared();
  void OnGameOvered();
  void Finish(bool isPlayerVictory);

  // Whether centorPos is a target: from the attack phase's start until a pass meets no enemy,
  // and again from the first pass that meets one. Without it the player's figures stand.
  bool hasTarget_ = false;
};
