// One frame of every release flight: the point on its arc, its size, and the hand-over at 0.7 s.
#include "game/battle/spawn_character_effect_system.hpp"

#include "engine/scene/transform.hpp"
#include "game/battle/flight_path.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"

// Advances each live flight by the frame time, derives its progress from the seconds flown, and
// sets position and scale from that same progress. When the period is reached, the flight is
// reported as landed and then removed.
void SpawnCharacterEffectSystem::OnUpdate(float deltaTime) {
  entityManager->Foreach<SpawnEffectComponentGroup>(
      [this](SpawnEffectComponentGroup& group, float dt) { Iterate(group, dt); }, deltaTime);
}

void SpawnCharacterEffectSystem::Iterate(SpawnEffectComponentGroup& group, float deltaTime) {
  SpawnEffectComponent* effect = group.data1;
  effect->movementTimeCount += deltaTime;
  // Not clamped here: a flight at 0.69 s plus a 0.02 s frame gives 0.71 / 0.7, about 1.014.
  const float t = effect->movementTimeCount / movementPeriod;
  engine::Transform* transform = effect->owner->transform;
  transform->SetPosition(battle::BezierPoint(effect->startPos, effect->middlePos, effect->endPos, t));
  transform->SetLocalScale(battle::FlightScale(effect->startSize, effect->endSize, t));
  if (effect->movementTimeCount < movementPeriod) return;
  // Landing comes before removal, so its handlers get the effect while it is still in play.
  gameEvent->onRemovedSpawnCharacterEffect(effect);
  gameEvent->onRemovedEntity(effect->owner);
}
