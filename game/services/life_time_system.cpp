// LifeTimeSystem: the per-frame lifetime pass.
#include "game/services/life_time_system.hpp"

#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/services/life_time_component.hpp"

namespace Mallow {

// Adds the frame time to every filed timed entity and raises its removal event once its lifetime
// is reached.
void LifeTimeSystem::OnUpdate(float deltaTime) {
  entityManager->Foreach<LifeTimeGroup>([this](LifeTimeGroup& group, float dt) { Iterate(group, dt); }, deltaTime);
}

void LifeTimeSystem::Iterate(LifeTimeGroup& group, float deltaTime) {
  LifeTimeComponent* life = group.lifeTimeComponent;
  life->timeCount += deltaTime;
  // Tested after adding: a 3 s lifetime at 0.5 s frames ends on the sixth pass.
  if (life->timeCount >= life->lifetime) gameEvent->onRemovedEntity(life->owner);
}

}  // namespace Mallow
