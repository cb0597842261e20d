// Top-down movement: walks every character filed with a TopDownCharacterMovementComponent by its
// movement input, turning its visual root toward the input at a bounded rate and holding it in
// place for a frame when any segment of its fan meets an obstacle layer.
//
// The game does not schedule it; nothing in the game writes a movement input. The obstacle
// segments are tested against the runtime's physics world; without one nothing blocks.
#pragma once

#include "engine/physics/raycast_hit.hpp"
#include "game/frame/game_system.hpp"

namespace Mallow {

class TopDownCharacterGroup;

class TopdownCharacterMovementSystem : public AGameSystem, public IUpdateSystem {
 public:
  void OnUpdate(float deltaTime) override;
  // One character's frame: no input (length <= Definition::cutOffSpeed) does nothing; through
  // walls it only moves; otherwise it turns, tests its fan and moves unless a segment hit.
  void Iterate(TopDownCharacterGroup& group, float deltaTime);

 private:
  engine::RaycastHit hit_;  // the last obstacle a segment met
};

}  // namespace Mallow
