// Timed entities: every entity filed with a LifeTimeComponent is removed once the summed frame
// times since its filing reach its lifetime. The last system of every frame.
#pragma once

#include "game/frame/game_system.hpp"

namespace Mallow {

class LifeTimeGroup;

class LifeTimeSystem : public AGameSystem, public IUpdateSystem {
 public:
  void OnUpdate(float deltaTime) override;
  // Counts the frame and raises onRemovedEntity when the lifetime is reached; removal unfiles
  // the entity, so this happens once per life.
  void Iterate(LifeTimeGroup& group, float deltaTime);
};

}  // namespace Mallow
