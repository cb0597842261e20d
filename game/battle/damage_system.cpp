// One exchange: the enemy is hit and tested for death first, then the attacker, even if the
// enemy has just died. A death takes the figure off the field before it is announced.
#include "game/battle/damage_system.hpp"

#include "game/battle/character_component.hpp"
#include "game/ecs/entity.hpp"
#include "game/events/game_event.hpp"

void DamageSystem::SetupEvents() {
  Subscribe(gameEvent->onAttackHitted, [this](Mallow::Entity* attacker, Mallow::Entity* enemy) {
    OnAttackHitted(attacker, enemy);
  });
}

void DamageSystem::OnAttackHitted(Mallow::Entity* attacker, Mallow::Entity* enemy) {
  CharacterComponent* a = attacker ? attacker->GetComponent<CharacterComponent>() : nullptr;
  if (!a) return;
  CharacterComponent* e = enemy ? enemy->GetComponent<CharacterComponent>() : nullptr;
  if (!e) return;
  if (e->isDeath || a->isDeath) return;
  if (e->isPlayer == a->isPlayer) return;  // one side never hurts itself
  DamageCharacter(*a, *e);
  DamageCharacter(*e, *a);
}

void DamageSystem::DamageCharacter(CharacterComponent& x, CharacterComponent& y) {
  if (x.isPlayer == y.isPlayer) return;
  y.currentHP -= x.damage;
  OnCharacterDeath(y);
}

void DamageSystem::OnCharacterDeath(CharacterComponent& c) {
  if (c.currentHP > 0) return;
  c.isDeath = true;
  gameEvent->onRemovedEntity(c.owner);
  gameEvent->onCharacterIsDeath();
  gameEvent->onVribrate(Mallow::HapticsType::Light);
}
