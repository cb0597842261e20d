// Applies the blows of an exchange between two opposing figures and handles death.
#pragma once

#include "game/frame/game_system.hpp"

class CharacterComponent;
namespace Mallow {
class Entity;
}

class DamageSystem : public Mallow::AGameSystem {
 public:
  void SetupEvents() override;

  void OnAttackHitted(Mallow::Entity* attacker, Mallow::Entity* enemy);
  void DamageCharacter(CharacterComponent& attackerComponent, CharacterComponent& enemyComponent);
  void OnCharacterDeath(CharacterComponent& characterComponent);
};
