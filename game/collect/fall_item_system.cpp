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
  entityManager->Foreach<FallItemComponentGroup>([this](FallItemComponentGroup& g) { RemoveAllFallItem(g); });
}

void FallItemSystem::RemoveAllFallItem(FallItemComponentGroup& group) {
  gameEvent->onRemovedEntity(group.entity);
}
