// The root behaviour of a level template: the level's enemy kinds and the entities placed in
// it. A copy of the template refers to its own entities.
#pragma once

#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/shared_types.hpp"

class Level : public engine::Behaviour<Level> {
 public:
  std::vector<Mallow::CharacterType> enemyTypes;         // the enemy figures, in order
  std::vector<Mallow::EntityComponent*> levelEntities;  // announced when the stage is set up

  void OnCloned(const engine::CloneMap& map) override {
    for (Mallow::EntityComponent*& e : levelEntities) map.Remap(e);
  }
};
