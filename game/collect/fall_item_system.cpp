// Wiring the figures' triggers and classifying their contacts: the hole, the receiver, or
// anything else.
#include "game/collect/fall_item_system.hpp"

#include "engine/physics/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/collect/fall_item_components.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/trigger_handler.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_function.hpp"
#include "game/frame/game_stat.hpp"

void FallItemSystem::SetupEvents() {
  Subscribe(gameEvent->onGameStarted, [this] { OnGameStarted(); });
  Subscribe(gameEvent->onTransferPhase, [this] { OnTransferPhase(); });
}

void FallItemSystem::OnGameStarted() {
  entityManager->Foreach<FallItemComponentGroup>([this](FallItemComponentGroup& g) { InitFallItem(g); });
}

void FallItemSystem::InitFallItem(FallItemComponentGroup& group) {
  TriggerHandler* handler = group.data1->triggerHandler;
  if (!handler) return;
  handler->entity = group.entity;
  Subscribe(handler->onTriggerEntityEnter, [this](Mallow::Entity* e, engine::Collider* c) { OnTriggerEntityEnter(e, c); });
}

void FallItemSystem::OnTriggerEntityEnter(Mallow::Entity* entity, engine::Collider* collider) {
  // Once the field is cleared no figure counts any more, though the last ones are still being
  // hidden (and may still touch the hole or drop onto the receiver) for a few frames.
  if (fieldCleared_) return;
  FallItemComponent* item = entity ? entity->GetComponent<FallItemComponent>() : nullptr;
  if (!item || !collider) return;
  const auto* other = collider->sceneObject()->GetBehaviour<Mallow::EntityComponent>();
  if (!other || !other->owner) return;
  if (other->owner->GetComponent<ReceiveItemComponent>()) {
    // Out of play first (unfiled, hidden), then counted.
    gameEvent->onRemovedEntity(item->owner);
    gameEvent->onFallItemReceived(item);
  } else if (other->owner == gameStat->holeComponent->owner) {
    gameEvent->onFallItemEnteredHole(item);
  }
}

void FallItemSystem::OnTransferPhase() {
  fieldCleared_ = true;
  // Every figure leaves play now; hiding thousands of them is spread over the next frames
  // (GameMain does it behind the fade-out), so this frame's cost does not grow with the crowd.
  if (gameFunction) gameFunction->HoldRemovedEntities(true);
  entityManager->Foreach<FallItemComponentGroup>([this](FallItemComponentGroup& g) { RemoveAllFallItem(g); });
  if (gameFunction) gameFunction->HoldRemovedEntities(false);
}

void FallItemSystem::RemoveAllFallItem(FallItemComponentGroup& group) {
  gameEvent->onRemovedEntity(group.entity);
}
