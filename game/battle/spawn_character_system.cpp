// Spawning a figure: template by kind and side, pooled entity, fresh hit points and callbacks.
#include "game/battle/spawn_character_system.hpp"

#include "engine/scene/transform.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/collision_handler.hpp"
#include "game/ecs/entity.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_function.hpp"
#include "game/frame/game_stat.hpp"

// Answers onSpawnCharacter by choosing a prefab, taking an entity from the pool, resetting its
// combat state, placing it and announcing it. The order matters: listeners of onSpawnedEntity
// receive a figure that is already reset and in position. A kind without a prefab, or an entity
// without a CharacterComponent, ends the spawn with no announcement.
void SpawnCharacterSystem::SetupEvents() {
  Subscribe(gameEvent->onSpawnCharacter, [this](Mallow::CharacterType type, const engine::Vec3& position, bool isPlayer) {
    OnSpawnCharacter(type, position, isPlayer);
  });
}

const Mallow::EntityComponent* SpawnCharacterSystem::SelectCharacterPrefab(Mallow::CharacterType characterType,
                                                                     bool isPlayer) const {
  const auto& list = isPlayer ? gameStat->playerCharacterPrefabs : gameStat->enemyCharacterPrefabs;
  // The first match wins, so a second entry for the same kind is never reached.
  for (const Mallow::PrefabPerCharacterType& entry : list)
    if (entry.characterType == characterType) return entry.prefab;
  return nullptr;
}

void SpawnCharacterSystem::OnSpawnCharacter(Mallow::CharacterType characterType, const engine::Vec3& position,
                                            bool isPlayer) {
  const Mallow::EntityComponent* prefab = SelectCharacterPrefab(characterType, isPlayer);
  if (!prefab) return;
  Mallow::Entity* entity = gameFunction->onSpawnEntityFromPool(prefab);
  auto* character = entity ? entity->GetComponent<CharacterComponent>() : nullptr;
  if (!character) return;
  SetupCharacterComponent(*character, isPlayer);
  entity->transform->SetPosition(position);
  gameEvent->onSpawnedEntity(entity);
}

void SpawnCharacterSystem::SetupCharacterComponent(CharacterComponent& character, bool isPlayer) {
  // A pooled figure may still carry the death flag and spent hit points of its last use, so both
  // are written on every spawn.
  character.isDeath = false;
  character.isPlayer = isPlayer;
  // The sides face each other along z: player figures look toward +z, enemies toward -z.
  character.owner->transform->SetForward(isPlayer ? engine::Vec3(0, 0, 1) : engine::Vec3(0, 0, -1));
  character.currentHP = character.maxHP;
  // A figure without a handler is still spawned, but gets no contact wiring here.
  if (CollisionHandler* handler = character.collisionHandler) {
    // Cleared first, so a figure reused from the pool never reports a contact twice.
    handler->onCollisionEntity.Clear();
    handler->entity = character.owner;
    handler->onCollisionEntity = gameEvent->onCollisionEntity.handlers();
  }
}
