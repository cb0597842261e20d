// The root behaviour of a level template: the level's enemy kinds and the entities placed in
// it. A copy of the template refers to its own entities.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/scene_behaviour.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/events/shared_types.hpp"

class Level : public engine::Behaviour<Level> {
 public:
  std::vector<Mallow::CharacterType> enemyTypes;         // the enemy figures, in order
  std::vector<Mallow::EntityComponent*> levelEntities;  // announced when the stage is set up
  // Fills in the figures (and levelEntities) of a template that is built when a stage first
  // plays it; null once run, or for a level made whole up front. A copy takes it along.
  std::function<void(Level&)> build;

  // Runs `build` once, if it is set.
  void EnsureBuilt() {
    if (!build) return;
    std::function<void(Level&)> run = std::move(build);
    build = nullptr;
    run(*this);
  }

  void OnCloned(const engine::CloneMap& map) override {
    for (Mallow::EntityComponent*& e : levelEntities) map.Remap(e);
  }
};
