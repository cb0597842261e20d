// The event bus of a stage: one multicast event per game event. Systems subscribe in
// SetupEvents and raise by calling; handlers run in subscription order (the entity store,
// then the systems in schedule order, then GameMain), synchronously and re-entrantly.
#pragma once

#include <span>

#include "engine/core/math.hpp"
#include "game/events/event.hpp"
#include "game/events/shared_types.hpp"

// The components the bus carries, named here only: a raise or a handler of their events includes
// the component's own header (its trace form comes with the component interface).
class FallItemComponent;
class CharacterComponent;
class SpawnEffectComponent;

// The other argument types are declared by event_trace.hpp, which event.hpp includes.
namespace Mallow {

// Declares an event whose trace name is its field name and whose raises go to the bus's trace.
#define MALLOW_GAME_EVENT(field, ...) ::Mallow::Event<__VA_ARGS__> field{#field, *trace_}

class GameEvent {
  // First, so that it is set before the events are made from it.
  const EventTrace* trace_;

 public:
  // A bus whose raises report to `trace` (its run's: EventTrace::Of), which must outlive it.
  explicit GameEvent(const EventTrace& trace) : trace_(&trace) {}
  // A bus of no run: never traced.
  GameEvent() : GameEvent(EventTrace::None()) {}
  GameEvent(const GameEvent&) = delete;
  GameEvent& operator=(const GameEvent&) = delete;

  static constexpr int kEventCount = 45;

  // Collect phase.
  MALLOW_GAME_EVENT(onHoleMoved);
  MALLOW_GAME_EVENT(onGetPoint, int);
  MALLOW_GAME_EVENT(onLostPoint, int);
  MALLOW_GAME_EVENT(onHoleScaleLevelUp);
  MALLOW_GAME_EVENT(onHoleTimerLevelUp);
  MALLOW_GAME_EVENT(onHolePointLevelUp);
  MALLOW_GAME_EVENT(onFinishedLimitTime);
  MALLOW_GAME_EVENT(onFallItemEnteredHole, FallItemComponent*);
  MALLOW_GAME_EVENT(onFallItemReceived, FallItemComponent*);
  MALLOW_GAME_EVENT(onSpawnGetItemEffect);
  MALLOW_GAME_EVENT(onSpawnLevelUpEffect, UpgradeType);
  MALLOW_GAME_EVENT(onCameraZoomOut);
  MALLOW_GAME_EVENT(onMoveStart);

  // Attack phase.
  MALLOW_GAME_EVENT(onAttackHitted, Entity* /*attacker*/, Entity* /*enemy*/);
  MALLOW_GAME_EVENT(onTriggerEntity, Entity*, engine::Collider* /*other*/);
  // The contact callbacks each figure's CollisionHandler copies; never raised on the bus.
  MALLOW_GAME_EVENT(onCollisionEntity, Entity*, const engine::Collision& /*contact*/);
  MALLOW_GAME_EVENT(onCharacterIsDeath);
  MALLOW_GAME_EVENT(onSpawnCharacter, CharacterType, engine::Vec3 /*position*/, bool /*isPlayer*/);
  MALLOW_GAME_EVENT(onCharacterReachedHole, CharacterComponent*);
  MALLOW_GAME_EVENT(onRemovedSpawnCharacterEffect, SpawnEffectComponent*);

  // Stage flow.
  MALLOW_GAME_EVENT(onGameStarted);
  MALLOW_GAME_EVENT(onFinishedCollectPhase);
  MALLOW_GAME_EVENT(onTransferPhase);
  MALLOW_GAME_EVENT(onStartEnding);
  MALLOW_GAME_EVENT(onAttackPhaseStarted);
  MALLOW_GAME_EVENT(onGameCleared);
  MALLOW_GAME_EVENT(onGameOvered);

  // Entities and scene objects.
  MALLOW_GAME_EVENT(onSpawnedEntity, Entity*);
  MALLOW_GAME_EVENT(onRemovedEntity, Entity*);
  MALLOW_GAME_EVENT(onFinishedPreload);
  MALLOW_GAME_EVENT(onRemoveGameObject, engine::SceneObject*);

  // Services.
  MALLOW_GAME_EVENT(onUpdateInstancingDeltaTime, engine::MeshRenderer*);
  MALLOW_GAME_EVENT(onPlayInstancingAnimation, std::span<engine::MeshRenderer* const>, int /*index*/);
  MALLOW_GAME_EVENT(onChangeSoundFXVolume, float);
  MALLOW_GAME_EVENT(onChangeBGMVolume, float);
  MALLOW_GAME_EVENT(onChangeAmbientSoundVolume, float);
  MALLOW_GAME_EVENT(onVribrate, HapticsType);

  // Touch: screen positions in pixels, z = 0.
  MALLOW_GAME_EVENT(onEnableTounch, bool);
  MALLOW_GAME_EVENT(onOneTouchBegin, engine::Vec3);
  MALLOW_GAME_EVENT(onOneTouchMove, engine::Vec3);
  MALLOW_GAME_EVENT(onOneTouchStayed, engine::Vec3);
  MALLOW_GAME_EVENT(onOneTouchEnded, engine::Vec3);
  MALLOW_GAME_EVENT(onDoubleTouch, engine::Vec3);
  MALLOW_GAME_EVENT(onLongTouchBegin, engine::Vec3);
  MALLOW_GAME_EVENT(onOneTouchCanceled, engine::Vec3);
};

#undef MALLOW_GAME_EVENT

// Every event has the same size, so this holds exactly when the bus has its 45 events (after its
// trace pointer).
static_assert(sizeof(GameEvent) == sizeof(const EventTrace*) + GameEvent::kEventCount * sizeof(Event<>),
              "GameEvent has 45 events");

}  // namespace Mallow
