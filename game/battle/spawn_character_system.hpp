// Puts a fighting figure on the field: picks its template by kind and side, takes an entity from
// the pool, resets its combat state and contact reports, places and announces it.
#pragma once

#include "engine/core/math.hpp"
#include "game/frame/game_system.hpp"
#include "game/events/shared_types.hpp"

class CharacterComponent;
namespace Mallow {
class EntityComponent;
}

class SpawnCharacterSystem : public Mallow::AGameSystem {
 public:
  void SetupEvents() override;

  void OnSpawnCharacter(Mallow::CharacterType characterType, const engine::Vec3& position, bool isPlayer);
  // The first template of the side's list for the kind, or null.
  const Mallow::EntityComponent* SelectCharacterPrefab(Mallow::CharacterType characterType, bool isPlayer) const;
  void SetupCharacterComponent(CharacterComponent& characterComponent, bool isPlayer);
};
