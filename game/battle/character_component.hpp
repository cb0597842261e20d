// A fighting figure's combat record, and the group of every live figure.
#pragma once

#include "game/ecs/behaviour_ref.hpp"
#include "game/ecs/component.hpp"
#include "game/ecs/component_group.hpp"
#include "game/events/shared_types.hpp"

class CollisionHandler;

class CharacterComponent final : public Mallow::Component<CharacterComponent> {
 public:
  Mallow::CharacterType characterType = Mallow::CharacterType::Mini;  // the figure's kind (authored)
  int damage = 0;                                         // taken from an opponent per exchange (authored)
  Mallow::BehaviourRef<CollisionHandler> collisionHandler;  // the contact reporter (authored)
  bool isPlayer = false;                                  // set at spawn
  int maxHP = 0;                                          // hit points at spawn (authored)
  int currentHP = 0;                                      // may go below zero
  bool isDeath = false;                                   // true from the moment the figure dies

  void RemapReferences(const engine::CloneMap& map) override { collisionHandler.Remap(map); }
};

class CharacterComponentGroup final : public Mallow::ComponentGroup<CharacterComponentGroup, CharacterComponent> {};
